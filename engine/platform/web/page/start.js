// The first script of the page, written for any browser however old: it checks that the
// browser has what the game needs and says what is missing when it has not, so an old browser
// shows a reason rather than a page that never starts. Only then does it load page.js.
(function () {
  var missing = [];
  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') missing.push('WebAssembly');
  if (typeof WebGLRenderingContext === 'undefined') missing.push('WebGL');
  if (typeof Promise === 'undefined' || typeof fetch !== 'function') missing.push('fetch and promises');
  if (typeof URLSearchParams === 'undefined' || typeof TextDecoder === 'undefined') missing.push('URL and text decoding');
  try {
    // The page's own script uses async functions and classes.
    new Function('class A {}; return async () => { await 0; };');
  } catch (e) {
    missing.push('modern JavaScript (async functions)');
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
    say('This browser cannot run the game: it has no ' + missing.join(', no ') + '.',
        'A current version of Chrome, Firefox, Safari or Edge can play it.');
    document.title = 'Cannot start: no ' + missing.join(', no ');
    return;
  }
  var script = document.createElement('script');
  script.src = 'page.js';
  script.onerror = function () {
    say('The page could not load its script (page.js).', 'Check the connection and reload the page.');
  };
  document.body.appendChild(script);
})();
