// Put into every page before its own scripts run (Page.addScriptToEvaluateOnNewDocument), the
// same for Vesk, the floor and love.js. It watches the frames the page draws into its WebGL
// canvas: after each animation frame in which something was drawn, it reads the canvas back
// (before the browser shows it and clears it) at a sparse grid of points, which tells the first
// frame that is not one colour and the first frame after a release that changed a fifth of the
// screen. It also keeps the program's WebAssembly memory for the memory figure.
(() => {
  const probe = window.__probe = {
    frame: 0, drew: false, watching: true, firstContent: null, firstContentFrame: null,
    last: null, before: null, release: null, changedFrame: null, memories: [],
  };
  const contexts = [];
  const getContext = HTMLCanvasElement.prototype.getContext;
  HTMLCanvasElement.prototype.getContext = function (type, attributes) {
    const context = getContext.call(this, type, attributes);
    if (context && /webgl/.test(type) && !contexts.includes(context)) contexts.push(context);
    return context;
  };
  for (const proto of [window.WebGLRenderingContext, window.WebGL2RenderingContext]) {
    if (!proto) continue;
    for (const name of ['drawArrays', 'drawElements', 'clear', 'blitFramebuffer']) {
      const original = proto.prototype[name];
      if (!original) continue;
      proto.prototype[name] = function (...args) { probe.drew = true; return original.apply(this, args); };
    }
  }

  const Memory = WebAssembly.Memory;
  WebAssembly.Memory = function (descriptor) { const m = new Memory(descriptor); probe.memories.push(m); return m; };
  WebAssembly.Memory.prototype = Memory.prototype;
  const keep = (result) => {
    const instance = result.instance || result;
    for (const value of Object.values(instance.exports || {})) {
      if (value instanceof Memory && !probe.memories.includes(value)) probe.memories.push(value);
    }
    return result;
  };
  const instantiate = WebAssembly.instantiate;
  WebAssembly.instantiate = (...args) => instantiate.apply(WebAssembly, args).then(keep);
  if (WebAssembly.instantiateStreaming) {
    const streaming = WebAssembly.instantiateStreaming;
    WebAssembly.instantiateStreaming = (...args) => streaming.apply(WebAssembly, args).then(keep);
  }
  probe.wasmBytes = () => probe.memories.reduce((sum, m) => sum + m.buffer.byteLength, 0);

  // A grid of 64 × 36 points of what the frame drew, as one string of RGB triples.
  function sample(gl) {
    const w = gl.drawingBufferWidth, h = gl.drawingBufferHeight;
    const bound = gl.getParameter(gl.FRAMEBUFFER_BINDING);
    gl.bindFramebuffer(gl.FRAMEBUFFER, null);
    const pixels = new Uint8Array(w * h * 4);
    gl.readPixels(0, 0, w, h, gl.RGBA, gl.UNSIGNED_BYTE, pixels);
    gl.bindFramebuffer(gl.FRAMEBUFFER, bound);
    const points = [];
    for (let j = 0; j < 36; j++) {
      for (let i = 0; i < 64; i++) {
        const x = Math.floor((i + 0.5) * w / 64), y = Math.floor((j + 0.5) * h / 36);
        const k = (y * w + x) * 4;
        points.push(pixels[k] << 16 | pixels[k + 1] << 8 | pixels[k + 2]);
      }
    }
    return points;
  }
  const differs = (a, b) => a.filter((v, i) => Math.abs((v >> 16) - (b[i] >> 16)) + Math.abs(((v >> 8) & 255) - ((b[i] >> 8) & 255)) + Math.abs((v & 255) - (b[i] & 255)) > 24).length / a.length;

  function afterFrame(time) {
    probe.frame++;
    if (!probe.drew || !probe.watching || !contexts.length) { probe.drew = false; return; }
    probe.drew = false;
    const points = sample(contexts[contexts.length - 1]);
    if (probe.firstContent === null && points.some((v) => v !== points[0])) {
      probe.firstContent = performance.now();
      probe.firstContentFrame = probe.frame;
    }
    if (probe.release !== null && probe.changedFrame === null && probe.before &&
        differs(points, probe.before) >= 0.2) {
      probe.changedFrame = probe.frame;
    }
    probe.last = points;
  }
  // Our check runs right after the page's own frame callback, in the same task, so the canvas
  // still holds what that callback drew.
  const raf = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (callback) => raf((time) => { try { callback(time); } finally { afterFrame(time); } });

  // The driver arms a click: the picture before it, then the frame of the release.
  probe.arm = () => { probe.before = probe.last; probe.release = null; probe.changedFrame = null; probe.watching = true; };
  for (const type of ['mouseup', 'touchend', 'pointerup']) {
    window.addEventListener(type, () => { if (probe.before && probe.release === null) probe.release = probe.frame; }, true);
  }
})();
