// The browser's 2-D canvas as the engine's vector picture painter (engine/image/web/SvgRaster.cpp
// writes the commands): one canvas drawn on the CPU (willReadFrequently), so drawing and reading
// its pixels back stay on this thread, at once, without a round trip to a GPU process.
mergeInto(LibraryManager.library, {
  $VeskCanvas2d: {
    // undefined: not looked for yet; null: the browser has none.
    context: undefined,
    release: 0,
    open: function() {
      var canvas = null;
      try {
        if (typeof OffscreenCanvas !== 'undefined') canvas = new OffscreenCanvas(1, 1);
        else if (typeof document !== 'undefined') canvas = document.createElement('canvas');
        var context = canvas && canvas.getContext('2d', {willReadFrequently: true});
        if (context && typeof context.getImageData === 'function' && typeof context.bezierCurveTo === 'function' &&
            typeof context.setLineDash === 'function') return context;
      } catch (e) {}
      return null;
    },
    get: function(width, height) {
      if (VeskCanvas2d.context === undefined) VeskCanvas2d.context = VeskCanvas2d.open();
      var context = VeskCanvas2d.context;
      if (!context) return null;
      // A picture is drawn in the canvas's top left corner. A new size costs a new store of
      // pixels, so the canvas only grows while pictures come one after another; it is let go
      // once none has come for a while, so that a phone does not keep screenfuls of pixels
      // for the next scene.
      var canvas = context.canvas;
      if (canvas.width < width || canvas.height < height) {
        canvas.width = Math.max(canvas.width, width);
        canvas.height = Math.max(canvas.height, height);
      } else {
        context.setTransform(1, 0, 0, 1, 0, 0);
        context.clearRect(0, 0, width, height);
      }
      clearTimeout(VeskCanvas2d.release);
      VeskCanvas2d.release = setTimeout(function() { canvas.width = canvas.height = 0; }, 500);
      return context;
    },
  },

  // Draws the commands (count floats at `commands`) on a width x height canvas and copies its
  // straight-alpha RGBA bytes, row after row, to `into`. Returns 1, or 0 when there is no canvas
  // or it failed, so the caller draws the picture its other way.
  vesk_canvas_draw_svg__deps: ['$VeskCanvas2d'],
  vesk_canvas_draw_svg: function(commands, count, width, height, into) {
    var context = VeskCanvas2d.get(width, height);
    if (!context) return 0;
    var c = HEAPF32.subarray(commands >> 2, (commands >> 2) + count);
    var joins = ['miter', 'round', 'bevel'], caps = ['butt', 'round', 'square'];
    var colour = function(at) {
      return 'rgba(' + c[at] + ',' + c[at + 1] + ',' + c[at + 2] + ',' + c[at + 3] / 255 + ')';
    };
    try {
      var i = 0;
      while (i < count) {
        var op = c[i++], paint = c[i++], style, mapped = null;
        if (paint === 1) {
          style = colour(i);
          i += 4;
        } else {
          if (paint === 2) {
            style = context.createLinearGradient(c[i], c[i + 1], c[i + 2], c[i + 3]);
            i += 4;
          } else if (paint === 3) {
            style = context.createRadialGradient(c[i], c[i + 1], 0, c[i], c[i + 1], c[i + 2]);
            i += 3;
          } else {
            // In gradient space, painted through the map to the picture's.
            style = context.createRadialGradient(0, 0, 0, 0, 0, 1);
            mapped = [c[i], c[i + 1], c[i + 2], c[i + 3], c[i + 4], c[i + 5]];
            i += 6;
          }
          for (var stops = c[i++]; stops > 0; stops--, i += 5) style.addColorStop(c[i], colour(i + 1));
        }
        var rule = 'nonzero';
        if (op === 1) {
          rule = c[i++] ? 'evenodd' : 'nonzero';
        } else {
          context.lineWidth = c[i];
          context.lineJoin = joins[c[i + 1]];
          context.lineCap = caps[c[i + 2]];
          context.miterLimit = c[i + 3];
          var dashes = Array.prototype.slice.call(c.subarray(i + 5, i + 5 + c[i + 4]));
          i += 5 + c[i + 4];
          context.setLineDash(dashes);
          context.lineDashOffset = c[i++];
        }
        // The path in the picture's pixels, whatever the map the paint is drawn through.
        context.beginPath();
        for (var paths = c[i++]; paths > 0; paths--) {
          var closed = c[i], points = c[i + 1];
          i += 2;
          if (points > 0) context.moveTo(c[i], c[i + 1]);
          for (var k = 0; k + 3 < points; k += 3) {
            var at = i + 2 * k;
            context.bezierCurveTo(c[at + 2], c[at + 3], c[at + 4], c[at + 5], c[at + 6], c[at + 7]);
          }
          if (closed) context.closePath();
          i += 2 * points;
        }
        if (op === 1) {
          context.fillStyle = style;
          if (mapped) context.setTransform(mapped[0], mapped[1], mapped[2], mapped[3], mapped[4], mapped[5]);
          context.fill(rule);
          if (mapped) context.setTransform(1, 0, 0, 1, 0, 0);
        } else {
          context.strokeStyle = style;
          context.stroke();
        }
      }
      HEAPU8.set(context.getImageData(0, 0, width, height).data, into);
      return 1;
    } catch (e) {
      err('the canvas could not draw a picture (' + e + '); drawn the other way');
      return 0;
    }
  },
});
