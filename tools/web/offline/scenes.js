// The scenes' own asset packages (split.py): the page starts the game with the first screen's
// share, and this fetches the rest while the player looks at that screen, in stages: the whole
// font first (the program takes it up for every text from then on), then the scenes' sounds.
// Until they are all in, a tap on the game waits (it is not passed on), and past a moment a bar
// at the bottom counts the bytes, which on a good connection never shows. A play script starts
// clicking at once, so for one the page downloads every package before the game starts, with
// its loading bar.
(() => {
  const STAGES = __LATER__;
  const LATER = STAGES.flat();
  const config = document.getElementById('vesk-config');
  if (!config) return;
  if (new URLSearchParams(location.search).has('script')) {
    const settings = JSON.parse(config.textContent);
    settings.packages = [...settings.packages, ...LATER];
    config.textContent = JSON.stringify(settings);
    return;
  }

  const buffers = new Map();
  // Only the game's own taps wait, and only once it runs: the page's buttons stay live.
  let pending = false;
  const hold = (e) => {
    if (!pending || !(e.target instanceof HTMLCanvasElement)) return;
    e.stopImmediatePropagation();
    if (e.cancelable) e.preventDefault();
  };
  const kinds = ['pointerdown', 'pointerup', 'mousedown', 'mouseup', 'touchstart', 'touchend', 'click'];
  for (const kind of kinds) window.addEventListener(kind, hold, {capture: true, passive: false});

  let bar = null;
  let total = 0;
  let received = 0;
  let barTimer = null;
  const showBar = () => {
    bar = document.createElement('div');
    bar.id = 'vesk-scenes';
    bar.setAttribute('role', 'status');
    bar.style.cssText = 'position:fixed;left:0;right:0;bottom:0;padding:6px 12px calc(6px + env(safe-area-inset-bottom));' +
      'font:14px sans-serif;color:#fff;background:rgba(23,22,43,.85);text-align:center;pointer-events:none';
    document.body.appendChild(bar);
    show();
  };
  function show() {
    if (bar) bar.textContent = `正在下载 ${(received / 1e6).toFixed(1)}${total ? ` / ${(total / 1e6).toFixed(1)}` : ''} MB`;
  }

  async function download(url) {
    const response = await fetch(url);
    if (!response.ok) throw new Error(`${url}: HTTP ${response.status}`);
    const size = Number(response.headers.get('Content-Length')) || 0;
    if (!response.headers.get('Content-Encoding')) total += size;
    const reader = response.body.getReader();
    const parts = [];
    for (;;) {
      const {done, value} = await reader.read();
      if (done) break;
      parts.push(value);
      received += value.length;
      show();
    }
    const bytes = new Uint8Array(parts.reduce((n, p) => n + p.length, 0));
    let at = 0;
    for (const p of parts) { bytes.set(p, at); at += p.length; }
    return bytes.buffer;
  }

  function run(src) {
    return new Promise((resolve, reject) => {
      const tag = document.createElement('script');
      tag.src = src;
      tag.onload = resolve;
      tag.onerror = () => reject(new Error(`${src} could not be downloaded`));
      document.body.appendChild(tag);
    });
  }

  async function fetchLater() {
    pending = true;
    barTimer = setTimeout(showBar, 400);
    // The loaders take their data from the page's own getPreloadedPackage, as the first one did.
    const own = window.Module.getPreloadedPackage;
    window.Module.getPreloadedPackage = (name, size) => buffers.get(name.split('/').pop()) || (own ? own(name, size) : null);
    for (const stage of STAGES) {
      // What the stages before this one brought stays counted when this one is tried again.
      const base = {received, total};
      for (let attempt = 1; ; attempt++) {
        try {
          await Promise.all(stage.filter((p) => !buffers.has(p.data)).map(async (p) => buffers.set(p.data, await download(p.data))));
          break;
        } catch (error) {
          console.warn(`scenes: ${error.message}; trying again`);
          ({received, total} = base);
          for (const p of stage) if (buffers.has(p.data)) received += buffers.get(p.data).byteLength;
          await new Promise((r) => setTimeout(r, Math.min(30000, 1000 * 2 ** attempt)));
        }
      }
      for (const p of stage) await run(p.loader);
    }
    pending = false;
    clearTimeout(barTimer);
    if (bar) bar.remove();
    console.log('scenes: every scene is here');
  }

  // Once the game runs and the page's cover has gone, so the first screen has the network and
  // the processor to itself until the player sees it.
  const shown = () => new Promise((resolve) => {
    const look = setInterval(() => {
      const cover = document.getElementById('vesk-cover');
      if (!cover || cover.hidden) {
        clearInterval(look);
        resolve();
      }
    }, 50);
  });
  const wait = setInterval(() => {
    if (window.vesk && window.vesk.ready && window.Module) {
      clearInterval(wait);
      window.vesk.ready.then(shown).then(fetchLater);
    }
  }, 50);
})();
