// The first script of the page, written for any browser however old: it checks that the
// browser has what the game needs and says what is missing when it has not, so an old browser
// shows a reason rather than a page that never starts. Only then does it load page.js.
(function () {
  var missing = [];
  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    missing.push('WebAssembly');
  } else {
    // The program's errors are WebAssembly exceptions: a module with one try block checks them.
    var tryBlock = [0, 97, 115, 109, 1, 0, 0, 0, 1, 4, 1, 96, 0, 0, 3, 2, 1, 0, 10, 7, 1, 5, 0, 6, 64, 11, 11];
    if (!WebAssembly.validate(new Uint8Array(tryBlock))) missing.push('WebAssembly 的异常处理');
  }
  if (typeof WebGLRenderingContext === 'undefined') missing.push('WebGL');
  if (typeof Promise === 'undefined' || typeof fetch !== 'function') missing.push('fetch 和 Promise');
  if (typeof URLSearchParams === 'undefined' || typeof TextDecoder === 'undefined') missing.push('URL 和文字解码');
  try {
    // The page's own script uses async functions and classes.
    new Function('class A {}; return async () => { await 0; };');
  } catch (e) {
    missing.push('新的 JavaScript（async 函数）');
  }

  function say(text, detail) {
    var status = document.getElementById('vesk-status');
    var more = document.getElementById('vesk-detail');
    var progress = document.getElementById('vesk-progress');
    if (progress) progress.className = 'progress failed';
    if (status) status.textContent = text;
    if (more && detail) {
      more.textContent = detail;
      more.hidden = false;
    }
  }

  if (missing.length > 0) {
    say('这个浏览器玩不了游戏：它没有 ' + missing.join('、') + '。',
        '请换新版的 Chrome、Firefox、Safari 或 Edge 来玩。');
    document.title = '无法启动：缺少 ' + missing.join('、');
    return;
  }
  var script = document.createElement('script');
  script.src = 'page.js';
  script.onerror = function () {
    say('页面的脚本 page.js 没能载入。', '请检查网络，再刷新页面。');
  };
  document.body.appendChild(script);
})();
