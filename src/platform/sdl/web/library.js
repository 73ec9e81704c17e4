// JavaScript that SDL2's audio and main loop call but do not pull in
// themselves (emscripten's own SDL2 port adds the same).
mergeInto(LibraryManager.library, {
  sixpockets_sdl_needs__deps: ['$autoResumeAudioContext', '$dynCall'],
  sixpockets_sdl_needs: function () {},
});
