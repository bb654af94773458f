// The page around the program: it downloads the program and its assets with a loading bar,
// starts it on the canvas, keeps the data folder in the browser's storage, and is the game's
// host activity (ads, the quit prompt). The program calls in through Module.veskPage (see
// engine/platform/web/WebPage.cpp); the site and tests use window.vesk (see docs/web.md).
'use strict';
(() => {
  const config = JSON.parse(document.getElementById('vesk-config').textContent);
  const query = new URLSearchParams(location.search);
  const canvas = document.getElementById('canvas');
  const el = (id) => document.getElementById(id);
  const cover = el('vesk-cover');

  // Where the data folder lives in the program's file system; IndexedDB keeps it.
  const kDataFolder = '/data';
  const kScriptFolder = '/script';
  const kClosingLine = /^script: \d+ checks passed, \d+ failed$/;
  // The program's lines that tell of an error: the engine's caught errors, the log's errors and
  // exceptions, a script's failed check (FILE:LINE: ...) and the runtime's abort.
  const kErrorLine = new RegExp(`^(vesk: error|error: |exception: |${kScriptFolder}/[^:]*:\\d+: |Aborted\\()`);

  // ---------------------------------------------------------------- the cover (loading, errors)

  const megabytes = (n) => (n / (1024 * 1024)).toFixed(1);

  function showProgress(received, total) {
    const progress = el('vesk-progress');
    progress.classList.toggle('unknown', !total);
    if (total) el('vesk-bar').style.width = Math.min(100, (100 * received) / total).toFixed(1) + '%';
    el('vesk-status').textContent = total
      ? `正在载入 ${megabytes(received)} / ${megabytes(total)} MB`
      : `正在载入 ${megabytes(received)} MB`;
  }

  function showStatus(text) {
    el('vesk-status').textContent = text;
  }

  // A problem the player can do something about: the cover stays over the canvas with what
  // went wrong and, when trying again can help, a button for it.
  function showProblem(text, detail, retry) {
    showTurnCard(false);
    cover.classList.remove('gone');
    cover.hidden = false;
    el('vesk-progress').classList.remove('unknown');
    el('vesk-progress').classList.add('failed');
    el('vesk-status').textContent = text;
    const more = el('vesk-detail');
    more.textContent = detail || '';
    more.hidden = !detail;
    const button = el('vesk-retry');
    button.hidden = !retry;
    button.onclick = retry
      ? () => {
          button.hidden = true;
          more.hidden = true;
          el('vesk-progress').classList.remove('failed');
          retry();
        }
      : null;
    if (retry) button.focus();
  }

  const reload = () => location.reload();

  // The tab keeps the page's own name: the program's window title (SDL names its window, and
  // in a browser that is the document's title) would put its own there. The page changes it
  // only for a script's last word, which a driver reads.
  let pageTitle = document.title;
  function setTitle(text) {
    pageTitle = text;
    document.title = text;
  }
  const titleElement = document.querySelector('title');
  if (titleElement)
    new MutationObserver(() => {
      if (document.title !== pageTitle) document.title = pageTitle;
    }).observe(titleElement, {childList: true, characterData: true, subtree: true});

  function removeCover() {
    cover.classList.add('gone');
    setTimeout(() => {
      if (cover.classList.contains('gone')) cover.hidden = true;
    }, 300);
  }

  // One line at the top that stays a while; a tap on it puts it away.
  function showNote(text) {
    const note = document.createElement('div');
    note.className = 'note';
    note.setAttribute('role', 'status');
    note.textContent = text;
    note.addEventListener('pointerup', () => note.remove());
    document.body.appendChild(note);
    setTimeout(() => note.classList.add('gone'), 12000);
    setTimeout(() => note.remove(), 12500);
    return note;
  }

  // ---------------------------------------------------------------- downloads

  class DownloadError extends Error {}

  // An answer for `url`, or why there is none.
  async function open(url) {
    let response;
    try {
      response = await fetch(url, {cache: 'no-cache'});
    } catch (e) {
      throw new DownloadError(`${url} 下载失败（${e.message || '没有网络连接'}）`);
    }
    if (!response.ok) throw new DownloadError(`${url} 下载失败（HTTP ${response.status}）`);
    return response;
  }

  // The total is the response's length unless the server compressed it (then the length counts
  // other bytes than the ones read).
  function totalOf(response) {
    const length = Number(response.headers.get('Content-Length')) || 0;
    return response.headers.get('Content-Encoding') ? 0 : length;
  }

  // The whole body, counting bytes as they come.
  async function download(url, onBytes) {
    return readAll(url, await open(url), onBytes);
  }

  async function readAll(url, response, onBytes) {
    const total = totalOf(response);
    onBytes(0, total);
    if (!response.body || !response.body.getReader) {
      const whole = await response.arrayBuffer();
      onBytes(whole.byteLength, total);
      return whole;
    }
    const reader = response.body.getReader();
    const parts = [];
    let received = 0;
    for (;;) {
      let step;
      try {
        step = await reader.read();
      } catch (e) {
        throw new DownloadError(`${url} 下载中断（${e.message || '连接断开了'}）`);
      }
      if (step.done) break;
      parts.push(step.value);
      received += step.value.byteLength;
      onBytes(received, total);
    }
    const whole = new Uint8Array(received);
    let at = 0;
    for (const part of parts) {
      whole.set(part, at);
      at += part.byteLength;
    }
    return whole.buffer;
  }

  // The browser refused the program itself: trying again cannot help.
  class ProgramError extends Error {}

  // The program, compiled while it downloads: the browser compiles each part as it arrives, so
  // the last byte is followed closely by a program ready to start, rather than by the whole
  // compilation. Its bytes are counted on the way for the loading bar.
  async function compileProgram(url, onBytes) {
    const refused = (e) => new ProgramError(e.message || String(e));
    const response = await open(url);
    // A host that does not call it application/wasm gets the program compiled once it is in.
    const type = (response.headers.get('Content-Type') || '').split(';')[0].trim();
    if (typeof WebAssembly.compileStreaming !== 'function' || !response.body || type !== 'application/wasm') {
      const bytes = await readAll(url, response, onBytes);
      try {
        return {module: await WebAssembly.compile(bytes), size: bytes.byteLength};
      } catch (e) {
        throw refused(e);
      }
    }
    const total = totalOf(response);
    onBytes(0, total);
    // The compiler reads the answer itself, straight from the network; a copy of it is read
    // here only to count its bytes.
    const counting = response.clone().body.getReader();
    let received = 0;
    let lost = null;
    const counted = (async () => {
      for (;;) {
        let step;
        try {
          step = await counting.read();
        } catch (e) {
          lost = new DownloadError(`${url} 下载中断（${e.message || '连接断开了'}）`);
          return;
        }
        if (step.done) return;
        received += step.value.byteLength;
        onBytes(received, total);
      }
    })();
    let module;
    try {
      module = await WebAssembly.compileStreaming(response);
    } catch (e) {
      await counted;
      throw lost || refused(e);
    }
    await counted;
    if (lost) throw lost;
    return {module, size: received};
  }

  const scriptPath = query.get('script');

  // Every file the program needs before it starts; a retry fetches only the ones that failed.
  // The program's file ends as a compiled module (`module`), a package's as its bytes (`buffer`),
  // and a package's loader runs as soon as its bytes are in.
  const files = [
    {url: `${config.program}.wasm`, program: true},
    ...config.packages.map((p) => ({url: p.data, loader: p.loader})),
  ].map((f) => ({...f, received: 0, total: 0, size: 0, buffer: null, module: null, done: false}));

  function showAllProgress() {
    const received = files.reduce((sum, f) => sum + f.received, 0);
    const known = files.every((f) => f.total > 0 || f.done);
    const total = known ? files.reduce((sum, f) => sum + (f.done ? f.size : f.total), 0) : 0;
    showProgress(received, total);
  }

  async function fetchFile(f) {
    f.received = 0;
    const onBytes = (received, total) => {
      f.received = received;
      f.total = total;
      showAllProgress();
    };
    if (f.program) {
      const compiled = await compileProgram(f.url, onBytes);
      f.module = compiled.module;
      f.size = compiled.size;
    } else {
      f.buffer = await download(f.url, onBytes);
      f.size = f.buffer.byteLength;
      // The loader takes its data from getPreloadedPackage; it must have run before the
      // program's runtime comes up, which waits for every file (see instantiateWasm).
      if (f.loader) await runScript(f.loader);
    }
    f.done = true;
  }

  async function downloadAll() {
    const waiting = files.filter((f) => !f.done);
    const results = await Promise.allSettled(waiting.map(fetchFile));
    const failed = results.filter((r) => r.status === 'rejected').map((r) => r.reason);
    const refused = failed.find((e) => e instanceof ProgramError);
    if (refused) throw refused;
    if (failed.length > 0) throw failed[0];
  }

  // Settled once every file is in and every loader has run: the program starts then.
  let allIn;
  const everythingIn = new Promise((resolve) => (allIn = resolve));

  // ---------------------------------------------------------------- a play script (?script=PATH)

  // Only a script of this site is played: the page is the script's only reader, and a script
  // drives the whole game.
  async function fetchScript(path) {
    let url;
    try {
      url = new URL(path, location.href);
    } catch (e) {
      throw new DownloadError(`no script at ${path}: not a path`);
    }
    if (url.origin !== location.origin) throw new DownloadError(`no script at ${path}: a script must be on this site`);
    let response;
    try {
      response = await fetch(url, {cache: 'no-cache'});
    } catch (e) {
      throw new DownloadError(`no script at ${path} (${e.message || 'no connection'})`);
    }
    if (!response.ok) throw new DownloadError(`no script at ${path} (HTTP ${response.status})`);
    const name = decodeURIComponent(url.pathname.split('/').pop()) || 'play.script';
    return {name, text: await response.text()};
  }

  // ---------------------------------------------------------------- the data folder

  const storage = {
    problem: '', // why the browser's storage cannot keep the data folder; empty while it can
    syncing: false,
    again: false,
  };

  // Why the storage cannot keep the data folder: the program's own words (its log and the
  // errors a script expects), and the player's, for the line at the top of the page.
  const kStorageProblems = {
    none: ['this browser keeps no data for pages', '这个浏览器不给网页存数据'],
    silent: ["the browser's storage did not answer", '浏览器的存储没有回应'],
    refused: ["the browser refused its storage (as in a private window)", '浏览器不让存储（无痕窗口常这样）'],
    full: ["the browser's storage is full or refused the write", '浏览器的存储满了，或不让写入'],
  };
  function storageFailed([why, shown]) {
    storage.problem = why;
    showNote(`进度只保留到关闭页面为止：${shown}。`);
  }

  // The data folder's database, opened as soon as the page runs rather than once the program's
  // runtime has come: on a first visit the browser makes the database meanwhile, which takes it
  // longer than the program takes to compile. It is opened as the runtime's IndexedDB file
  // system opens it (the mount point's name, its version, one store with a timestamp index) and
  // handed to that file system, which keeps one open database per mount point. Anything else (no
  // IndexedDB, a refusal, another version of that file system) and the file system opens its own
  // as it always would, and says what went wrong. A database made just now holds nothing, so a first
  // visit starts without reading it.
  const kDataBase = {version: 21, store: 'FILE_DATA', index: 'timestamp'};
  const earlyDataBase = new Promise((resolve) => {
    let request;
    try {
      request = indexedDB.open(kDataFolder, kDataBase.version);
    } catch (e) {
      resolve(null);
      return;
    }
    let made = false;
    request.onupgradeneeded = (e) => {
      made = e.oldVersion === 0;
      const db = request.result;
      const files = db.objectStoreNames.contains(kDataBase.store)
        ? request.transaction.objectStore(kDataBase.store)
        : db.createObjectStore(kDataBase.store);
      if (!files.indexNames.contains(kDataBase.index)) files.createIndex(kDataBase.index, kDataBase.index, {unique: false});
    };
    request.onsuccess = () => resolve({db: request.result, made});
    request.onerror = (e) => {
      e.preventDefault();
      resolve(null);
    };
    request.onblocked = () => resolve(null);
  });

  // Mounts the data folder on IndexedDB and reads what it kept, before the program starts.
  function mountDataFolder() {
    const FS = Module.FS;
    FS.mkdir(kDataFolder);
    const IDBFS = FS.filesystems.IDBFS;
    if (typeof indexedDB === 'undefined' || !IDBFS) {
      storageFailed(kStorageProblems.none);
      return;
    }
    FS.mount(IDBFS, {}, kDataFolder);
    Module.addRunDependency('vesk-data');
    let answered = false;
    const done = (problem) => {
      if (answered) return;
      answered = true;
      if (problem) storageFailed(problem);
      Module.removeRunDependency('vesk-data');
    };
    // A storage that never answers (a stuck browser profile) must not hold the start forever.
    const timer = setTimeout(() => done(kStorageProblems.silent), 8000);
    earlyDataBase.then((early) => {
      if (answered) return;
      if (early && IDBFS.DB_VERSION === kDataBase.version && IDBFS.DB_STORE_NAME === kDataBase.store && !IDBFS.dbs[kDataFolder]) {
        IDBFS.dbs[kDataFolder] = early.db;
        // Made just now (a first visit): there is nothing in it to read.
        if (early.made) {
          clearTimeout(timer);
          done(null);
          return;
        }
      } else if (early) {
        early.db.close();
      }
      try {
        FS.syncfs(true, (err) => {
          clearTimeout(timer);
          done(err ? kStorageProblems.refused : null);
        });
      } catch (e) {
        clearTimeout(timer);
        done(kStorageProblems.refused);
      }
    });
  }

  // After each preferences write: copy the data folder to IndexedDB. Writes that come while a
  // copy is under way are taken by one more copy after it.
  function flushDataFolder() {
    if (storage.problem || !Module.FS) return;
    if (storage.syncing) {
      storage.again = true;
      return;
    }
    storage.syncing = true;
    Module.FS.syncfs(false, (err) => {
      storage.syncing = false;
      if (err) {
        storageFailed(kStorageProblems.full);
        call('vesk_page_storage_failed', ['string'], [storage.problem]);
        return;
      }
      if (storage.again) {
        storage.again = false;
        flushDataFolder();
      }
    });
  }

  // ---------------------------------------------------------------- calling the program

  let running = false; // the program has started and not ended
  let everStarted = false;
  function call(name, types, args) {
    if (running) Module.ccall(name, null, types, args);
  }
  const hasObject = (name) => running && Module.ccall('vesk_page_has_object', 'number', ['string'], [name]) === 1;

  // ---------------------------------------------------------------- the host

  // Waiters for objects the host wants to talk to: each is answered in the frame after its
  // object is first there, when the object's scene has started, as the phone's host does it.
  // The answer comes inside that frame's tick, not later: a script may play on in the same call.
  const objectWaiters = [];
  function checkObjectWaiters() {
    for (let i = objectWaiters.length - 1; i >= 0; --i) {
      const w = objectWaiters[i];
      if (!hasObject(w.name)) continue;
      if (!w.seen) {
        w.seen = true;
        continue;
      }
      objectWaiters.splice(i, 1);
      w.answer();
    }
  }

  const hostCalls = [];
  let engineNow = 0; // the engine's unscaled time at its last frame
  let engineNowAt = performance.now();

  // The host the site wired up (window.veskHost), or the page's simulated one, or none.
  function currentHost() {
    if (window.veskHost) return window.veskHost;
    if (query.get('host') === 'simulated') return simulatedHost;
    return null;
  }

  // ---------------------------------------------------------------- the simulated host

  // Plays the phone's host in the page: a rewarded video is a visible stand-in with a countdown,
  // after which the reward message goes to the game; asked to quit, it shows the host's exit
  // dialog, where 退出 quits and 取消 (or back) stays. It counts in the engine's unscaled time,
  // so a script sees the same rewards a player does.
  const kRelay = 'AdEmpty';
  const simulatedHost = (() => {
    const parsed = query.has('adSeconds') ? Number(query.get('adSeconds')) : NaN;
    const delay = Number.isFinite(parsed) && parsed >= 0 ? parsed : 1.5;
    const rewards = []; // {due, arg}
    let video = null;
    let exitDialog = null;

    function showVideo() {
      if (video) return;
      video = document.createElement('div');
      video.className = 'sim-video';
      video.innerHTML =
        '<div class="screen"><div class="label">模拟的奖励视频（这里不放广告）</div><div class="count"></div></div>';
      document.body.appendChild(video);
      requestAnimationFrame(countDown);
    }

    function countDown() {
      if (!video) return;
      const next = rewards.reduce((min, r) => Math.min(min, r.due), Infinity);
      const now = engineNow + (performance.now() - engineNowAt) / 1000;
      video.querySelector('.count').textContent = Math.max(0, next - now).toFixed(1) + ' 秒';
      requestAnimationFrame(countDown);
    }

    function closeExitDialog() {
      if (!exitDialog) return;
      exitDialog.remove();
      exitDialog = null;
    }

    function showExitDialog() {
      if (exitDialog) return;
      exitDialog = document.createElement('div');
      exitDialog.className = 'sim-video';
      exitDialog.innerHTML =
        '<div class="dialog" role="dialog" aria-modal="true"><p>要退出游戏吗？</p>' +
        '<button type="button" class="quiet">取消</button><button type="button" class="action">退出</button></div>';
      const [cancel, quit] = exitDialog.querySelectorAll('button');
      cancel.onclick = closeExitDialog;
      quit.onclick = () => {
        closeExitDialog();
        vesk.quit();
      };
      document.body.appendChild(exitDialog);
      quit.focus();
    }

    return {
      call(method, arg) {
        console.log(arg === undefined ? `host: ${method}` : `host: ${method}(${JSON.stringify(arg)})`);
        if (method === 'ADShowReward') {
          rewards.push({due: engineNow + delay, arg});
          showVideo();
        }
        if (method === 'ADShowQuit') showExitDialog();
        return true;
      },
      getBool(field) {
        return field === 'EnableAD';
      },
      tick(now) {
        for (let i = 0; i < rewards.length; ) {
          if (rewards[i].due > now + 1e-9) {
            ++i;
            continue;
          }
          const [reward] = rewards.splice(i, 1);
          vesk.send(kRelay, 'ReceiveRewardFromAndroid', reward.arg || 'Reward');
        }
        if (rewards.length === 0 && video) {
          video.remove();
          video = null;
        }
        return rewards.reduce((min, r) => Math.min(min, r.due), Infinity);
      },
      // The back key while the exit dialog shows is the dialog's 取消, not the game's.
      takesBack() {
        if (!exitDialog) return false;
        closeExitDialog();
        return true;
      },
      started() {
        // What the phone's host does on start: it turns the game's ad mode on, once.
        if (query.get('adMode') !== 'off')
          vesk.whenObject(kRelay, () => {
            console.log(`host: ad mode on (${kRelay}.SetAdTagToTrue)`);
            vesk.send(kRelay, 'SetAdTagToTrue', '');
          }).catch(() => {});
      },
    };
  })();

  // ---------------------------------------------------------------- sound

  // Browsers keep sound off until the player first touches or clicks: every audio context made
  // before that is resumed at that gesture. What the game started meanwhile (the start screen's
  // music) has not run on a suspended context, so it begins at the gesture from its start.
  const audioContexts = [];
  let gestureSeen = false;
  for (const name of ['AudioContext', 'webkitAudioContext']) {
    const Base = window[name];
    if (typeof Base !== 'function') continue;
    window[name] = class extends Base {
      constructor(...args) {
        super(...args);
        audioContexts.push(this);
        if (document.hidden) this.suspend();
        else if (gestureSeen) this.resume();
      }
    };
  }
  function resumeSound() {
    if (document.hidden || !gestureSeen) return;
    for (const c of audioContexts) if (c.state === 'suspended') c.resume();
  }
  function suspendSound() {
    for (const c of audioContexts) if (c.state === 'running') c.suspend();
  }
  for (const type of ['pointerdown', 'pointerup', 'touchend', 'keydown', 'click']) {
    window.addEventListener(
      type,
      () => {
        armBackAfterGesture();
        gestureSeen = true;
        resumeSound();
      },
      {capture: true, passive: true}
    );
  }

  // ---------------------------------------------------------------- touch, back, visibility, safe area

  // The page never scrolls, zooms or opens a menu under the player's finger.
  document.addEventListener('touchmove', (e) => e.preventDefault(), {passive: false});
  document.addEventListener('contextmenu', (e) => e.preventDefault());
  document.addEventListener('dblclick', (e) => e.preventDefault());
  document.addEventListener('gesturestart', (e) => e.preventDefault());

  // The browser's and the phone's back: one history entry of ours stays on top, and going back
  // from it is the game's back key; the game's own quit path decides when the page is left.
  function armBack() {
    if (!history.state || history.state.vesk !== 'game') history.pushState({vesk: 'game'}, '');
  }
  // Browsers may skip, on the back button, an entry a page added before the player touched it;
  // one more added at the first touch of the running game is kept.
  let backArmedByTouch = false;
  function armBackAfterGesture() {
    if (backArmedByTouch || !running) return;
    backArmedByTouch = true;
    history.pushState({vesk: 'game'}, '');
  }
  function back() {
    const host = currentHost();
    if (host && typeof host.takesBack === 'function' && host.takesBack()) return;
    call('vesk_page_back', [], []);
  }
  window.addEventListener('popstate', () => {
    if (!running) return;
    armBack();
    back();
  });
  // Escape is the game's back key through SDL, unless the host's own dialog is open.
  window.addEventListener(
    'keydown',
    (e) => {
      if (e.key !== 'Escape') return;
      const host = currentHost();
      if (host && typeof host.takesBack === 'function' && host.takesBack()) e.stopImmediatePropagation();
    },
    {capture: true}
  );

  document.addEventListener('visibilitychange', () => {
    if (document.hidden) suspendSound();
    else resumeSound();
    call('vesk_page_background', ['number'], [document.hidden ? 1 : 0]);
  });

  // The CSS safe-area insets (a notch, rounded corners, the home bar) in the canvas's pixels.
  // ?safeArea=L,T,R,B states them in CSS pixels, as a desktop run does with --safe-area.
  const insetProbe = document.createElement('div');
  insetProbe.style.cssText =
    'position:fixed;left:0;top:0;width:0;height:0;visibility:hidden;pointer-events:none;' +
    'padding:env(safe-area-inset-top) env(safe-area-inset-right) env(safe-area-inset-bottom) env(safe-area-inset-left)';
  document.body.appendChild(insetProbe);
  let sentInsets = '';
  function sendSafeArea() {
    if (!running || !canvas.clientWidth) return;
    let css;
    const stated = (query.get('safeArea') || '').split(',').map(Number);
    if (stated.length === 4 && stated.every((n) => Number.isFinite(n) && n >= 0)) {
      css = stated;
    } else {
      const s = getComputedStyle(insetProbe);
      css = [s.paddingLeft, s.paddingTop, s.paddingRight, s.paddingBottom].map((v) => parseFloat(v) || 0);
    }
    const scale = canvas.width / canvas.clientWidth;
    const px = css.map((v) => Math.round(v * scale));
    const key = px.join(',');
    if (key === sentInsets) return;
    sentInsets = key;
    call('vesk_page_safe_area', ['number', 'number', 'number', 'number'], px);
  }
  // SDL resizes the canvas in its own resize handler; the insets are read after it.
  window.addEventListener('resize', () => requestAnimationFrame(sendSafeArea));

  // A landscape-only view in a portrait viewport: the card over its letterbox asks to turn the
  // phone. The program says when its view is letterboxed so.
  let turnCard = null;
  function showTurnCard(show) {
    if (show && !turnCard) {
      turnCard = document.createElement('div');
      turnCard.className = 'turn';
      turnCard.innerHTML =
        '<div class="card"><div class="phone"></div><div>把手机横过来玩</div><div class="detail">这一段要横着屏幕玩。</div></div>';
      document.body.appendChild(turnCard);
    } else if (!show && turnCard) {
      turnCard.remove();
      turnCard = null;
    }
  }

  // ---------------------------------------------------------------- the end

  let lastProgramLine = ''; // the program's last "vesk: ..." line: the reason it gives for stopping
  let scriptClosed = false;

  function ended(status) {
    running = false;
    for (const w of objectWaiters.splice(0)) w.reject(new Error('the game has ended'));
    if (scriptPath) {
      if (!scriptClosed) {
        const why = lastProgramLine.replace(/^vesk: /, '') || `the program stopped with status ${status}`;
        setTitle(`script: error: ${why}`);
        showProblem('脚本没能放完。', why, null);
      } else {
        removeCover();
      }
      return;
    }
    if (status !== 0) {
      const why = lastProgramLine.replace(/^vesk: /, '') || `程序以状态 ${status} 结束`;
      // The reason came as an ordinary line; now that it stopped the game it is an error.
      console.error(lastProgramLine || `vesk: the program stopped with status ${status}`);
      if (everStarted) showProblem('游戏没法继续了。', why, reload);
      else if (/WebGL|OpenGL|renderer|window/i.test(why))
        showProblem('这个浏览器显示不了游戏：它的 WebGL 没有启动。', why, reload);
      else showProblem('游戏没能启动。', why, reload);
      return;
    }
    // The player left through the game's quit path: the host decides where that leads.
    const host = currentHost();
    if (host && typeof host.onQuit === 'function' && host.onQuit() !== false) return;
    if (config.quitUrl) {
      location.replace(config.quitUrl);
      return;
    }
    history.replaceState(null, '');
    el('vesk-title').textContent = config.title || document.title;
    cover.classList.remove('gone');
    cover.hidden = false;
    el('vesk-progress').hidden = true;
    el('vesk-detail').hidden = true;
    showStatus('谢谢你来玩！');
    const button = el('vesk-retry');
    button.textContent = '再玩一次';
    button.hidden = false;
    button.onclick = reload;
  }

  function stopped(what) {
    if (!running && !Module.calledRun) {
      showProblem('游戏没能启动。', String(what), reload);
      return;
    }
    running = false;
    if (scriptPath && !scriptClosed) setTitle(`script: error: the program stopped: ${what}`);
    showProblem('游戏意外停下了。', String(what), reload);
  }

  // ---------------------------------------------------------------- window.vesk: for the site and tests

  const vesk = {
    // Hands the engine a host message: call `method` with `arg` on the active object `object`.
    send(object, method, arg = '') {
      if (!running) throw new Error('the game is not running');
      call('vesk_page_send', ['string', 'string', 'string'], [String(object), String(method), String(arg)]);
    },
    // Calls `then` (and keeps the promise) in the frame after an active object of that name is
    // first there.
    whenObject(name, then) {
      return new Promise((resolve, reject) =>
        objectWaiters.push({
          name,
          seen: false,
          answer() {
            if (then) then(vesk);
            resolve(vesk);
          },
          reject,
        })
      );
    },
    // The host let the player go: the game quits, and the page then goes where the host says.
    quit() {
      call('vesk_page_quit', [], []);
    },
    // The same as the browser's back button.
    back,
    // Every host call the game made, in order: {method, arg}.
    hostCalls,
    // The safe-area insets last handed to the game, in its pixels: [left, top, right, bottom].
    get safeArea() {
      return sentInsets ? sentInsets.split(',').map(Number) : null;
    },
    // The state of each sound context the game opened ("suspended", "running", "closed").
    soundStates() {
      return audioContexts.map((c) => c.state);
    },
    get running() {
      return running;
    },
  };
  let announceReady;
  vesk.ready = new Promise((resolve) => (announceReady = resolve));
  window.vesk = vesk;

  // ---------------------------------------------------------------- what the program calls

  const veskPage = {
    hostCall(method, arg) {
      hostCalls.push({method, arg});
      const host = currentHost();
      if (!host || typeof host.call !== 'function') return -1;
      try {
        return host.call(method, arg, vesk) === false ? -1 : 1;
      } catch (e) {
        console.error(`host: ${method} failed: ${e.message}`);
        return -1;
      }
    },
    hostGetBool(field) {
      const host = currentHost();
      if (!host || typeof host.getBool !== 'function') return -1;
      const answer = host.getBool(field);
      return answer === undefined || answer === null ? -1 : answer ? 1 : 0;
    },
    // Every frame: the engine's unscaled time; the answer is when the host next has something
    // to do (the engine then does not sleep past it).
    hostTick(now) {
      engineNow = now;
      engineNowAt = performance.now();
      checkObjectWaiters();
      const host = currentHost();
      let due = Infinity;
      if (host && typeof host.tick === 'function') due = Number(host.tick(now, vesk));
      // A waiter whose object was seen is answered in the very next frame.
      if (objectWaiters.some((w) => w.seen)) due = now;
      return Number.isFinite(due) ? due : Infinity;
    },
    landscapeOnly(letterboxed) {
      showTurnCard(letterboxed);
    },
    storageProblem() {
      return storage.problem;
    },
    dataWritten() {
      flushDataFolder();
    },
    started() {
      running = true;
      everStarted = true;
      armBack();
      sendSafeArea();
      if (document.hidden) call('vesk_page_background', ['number'], [1]);
      const host = currentHost();
      if (host && typeof host.started === 'function') host.started(vesk);
      // The first frames are drawn before the cover goes, so the canvas is never seen empty.
      requestAnimationFrame(() => requestAnimationFrame(removeCover));
      announceReady(vesk);
    },
    ended,
  };

  // ---------------------------------------------------------------- starting the program

  const args = [...config.arguments, '--data', kDataFolder];
  let script = null;

  window.Module = {
    canvas,
    arguments: args,
    veskPage,
    print(line) {
      console.log(line);
      if (scriptPath && kClosingLine.test(line)) {
        scriptClosed = true;
        setTitle(line);
      }
    },
    // The program writes its whole log to standard error; only its errors are the console's
    // errors, so a site's error monitoring does not take a healthy start for a failing one.
    printErr(line) {
      if (kErrorLine.test(line)) console.error(line);
      else console.log(line);
      if (line.startsWith('vesk: ') && !line.startsWith('vesk: error')) lastProgramLine = line;
    },
    preRun: [
      () => {
        if (script) {
          Module.FS.mkdir(kScriptFolder);
          Module.FS.writeFile(`${kScriptFolder}/${script.name}`, script.text);
        }
      },
    ],
    instantiateWasm(imports, receive) {
      const program = files.find((f) => f.program);
      everythingIn
        .then(() => WebAssembly.instantiate(program.module, imports))
        .then(
          (instance) => receive(instance, program.module),
          (e) =>
            showProblem(
              '这个浏览器启动不了游戏。',
              `它的 WebAssembly 不接受这个程序（${e.message}）。请换新版的 Chrome、Firefox、Safari 或 Edge 来玩。`,
              null
            )
        );
      return {};
    },
    // The packages were downloaded above, with the loading bar.
    getPreloadedPackage(name) {
      const wanted = name.split('/').pop();
      const file = files.find((f) => !f.program && f.url.split('/').pop() === wanted);
      return file ? file.buffer : null;
    },
    onAbort: stopped,
    setStatus() {},
    monitorRunDependencies() {},
  };
  window.addEventListener('error', (e) => {
    if (running) stopped(e.message);
  });

  function loadScript(src) {
    return new Promise((resolve, reject) => {
      const tag = document.createElement('script');
      tag.src = src;
      tag.onload = resolve;
      tag.onerror = () => {
        tag.remove();
        reject(new DownloadError(`${src} 下载失败`));
      };
      document.body.appendChild(tag);
    });
  }

  // Each script of the page's runs once, even when a retry asks again.
  const loaded = new Map();
  function runScript(src) {
    if (!loaded.has(src)) {
      loaded.set(
        src,
        loadScript(src).catch((e) => {
          loaded.delete(src);
          throw e;
        })
      );
    }
    return loaded.get(src);
  }

  let dataFolderMounted = false;
  async function start() {
    try {
      if (scriptPath && !script) {
        showStatus('正在载入脚本…');
        script = await fetchScript(scriptPath);
        args.push('--script', `${kScriptFolder}/${script.name}`);
      }
      showAllProgress();
      // Everything at once: the program's runtime (its JavaScript) comes while the program and
      // the packages download, and the data folder is read from the browser's storage while the
      // program compiles; the runtime waits for them before it starts the program.
      const runtime = runScript(`${config.program}.js`).then(() => {
        if (dataFolderMounted) return;
        dataFolderMounted = true;
        mountDataFolder();
      });
      const downloads = downloadAll();
      await Promise.all([runtime, downloads]);
      showStatus('马上开始…');
      allIn();
    } catch (e) {
      if (e instanceof ProgramError) {
        showProblem(
          '这个浏览器启动不了游戏。',
          `它的 WebAssembly 不接受这个程序（${e.message}）。请换新版的 Chrome、Firefox、Safari 或 Edge 来玩。`,
          null
        );
        return;
      }
      if (!(e instanceof DownloadError)) throw e;
      if (scriptPath && e.message.startsWith('no script')) {
        setTitle(`script: error: ${e.message}`);
        showProblem('脚本没能放完。', e.message, null);
        return;
      }
      showProblem('游戏没能下载下来。', e.message, start);
    }
  }

  if (config.title) el('vesk-title').textContent = config.title;
  start();
})();
