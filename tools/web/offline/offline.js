// Makes the page an app that plays offline: registers the offline worker and asks the browser
// to keep the player's data and the cache under storage pressure. Where the browser declines,
// everything works the same and stays until the browser needs the room.
//
// The worker is registered a moment after the game runs: its first install fills the cache
// with what the page has just downloaded, and it should not compete with those downloads, or
// with the first screen's own work, for the network and the processor.
(() => {
  function register() {
    navigator.serviceWorker.register('sw.js').catch((error) => console.warn(`offline: the worker did not register: ${error}`));
  }
  if ('serviceWorker' in navigator && window.isSecureContext) {
    if (navigator.serviceWorker.controller) {
      register(); // an installed app: look for an update at once
    } else {
      const started = Date.now();
      const wait = setInterval(() => {
        if (window.vesk && window.vesk.ready) {
          clearInterval(wait);
          const later = () => setTimeout(register, 2000);
          window.vesk.ready.then(later, later);
        } else if (Date.now() - started > 60000) {
          clearInterval(wait);
          register();
        }
      }, 200);
    }
  }
  if (navigator.storage && navigator.storage.persist) {
    navigator.storage.persisted().then((kept) => kept || navigator.storage.persist()).then((kept) => {
      console.log(kept ? 'offline: storage is kept' : 'offline: storage is kept only while the browser has room');
    });
  }
})();
