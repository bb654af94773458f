// The floor of the web figures: SDL2 built for the browser, one line of text and one rectangle
// through SDL's renderer (WebGL underneath), drawn again only when something changed. A press
// turns the whole screen another colour, so the time a click takes to show has a floor as well.
#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>
#include <emscripten.h>

static SDL_Renderer *renderer;
static SDL_Texture *text;
static SDL_Rect text_at, box = {40, 120, 200, 60};
static int dirty = 1, pressed = 0;

static void frame(void) {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (e.type == SDL_MOUSEBUTTONUP || e.type == SDL_FINGERUP) {
      pressed = !pressed;
      dirty = 1;
    }
    if (e.type == SDL_WINDOWEVENT) dirty = 1;
  }
  if (!dirty) return;
  if (pressed) SDL_SetRenderDrawColor(renderer, 90, 40, 20, 255);
  else SDL_SetRenderDrawColor(renderer, 20, 20, 40, 255);
  SDL_RenderClear(renderer);
  SDL_RenderCopy(renderer, text, NULL, &text_at);
  SDL_SetRenderDrawColor(renderer, 60, 120, 220, 255);
  SDL_RenderFillRect(renderer, &box);
  SDL_RenderPresent(renderer);
  dirty = 0;
}

int main(void) {
  SDL_Init(SDL_INIT_VIDEO);
  TTF_Init();
  SDL_Window *window = SDL_CreateWindow("floor", 0, 0, 1280, 720, 0);
  renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
  TTF_Font *font = TTF_OpenFont("/font.ttf", 32);
  SDL_Color white = {255, 255, 255, 255};
  SDL_Surface *s = TTF_RenderUTF8_Blended(font, "Hello 你好", white);
  text = SDL_CreateTextureFromSurface(renderer, s);
  text_at = (SDL_Rect){40, 40, s->w, s->h};
  SDL_FreeSurface(s);
  emscripten_set_main_loop(frame, 0, 1);
  return 0;
}
