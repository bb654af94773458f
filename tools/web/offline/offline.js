// Makes the page an app that plays offline: registers the offline worker and asks the browser
// to keep the player's data and the cache under storage pressure. Where the browser declines,
// everything works the same and stays until the browser needs the room.
(() => {
  if ('serviceWorker' in navigator && window.isSecureContext) {
    navigator.serviceWorker.register('sw.js').catch((error) => console.warn(`offline: the worker did not register: ${error}`));
  }
  if (navigator.storage && navigator.storage.persist) {
    navigator.storage.persisted().then((kept) => kept || navigator.storage.persist()).then((kept) => {
      console.log(kept ? 'offline: storage is kept' : 'offline: storage is kept only while the browser has room');
    });
  }
})();
