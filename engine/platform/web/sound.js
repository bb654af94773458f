// SDL's Web Audio backend, built from SDL's own sources, calls two of emscripten's JavaScript
// helpers from its inline JavaScript: one that resumes the sound at the first input, one that
// calls back into the program for each block of samples. The link carries a helper only when
// something asks for it by name, which inline JavaScript does not; the program asks through
// this function at its start (WebPage.cpp), long before the first sound.
mergeInto(LibraryManager.library, {
  vesk_page_sound_helpers__deps: ['$autoResumeAudioContext', '$dynCall'],
  vesk_page_sound_helpers: function () {},
});
