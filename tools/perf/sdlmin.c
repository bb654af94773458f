// The floor for our stack: an SDL2 window through the software renderer showing one line of text
// and one rectangle, drawn again only when the window asks, otherwise asleep in the event wait.
// Anything the game does costs at least this much.
//
//   sdlmin FONT [--no-gl-framebuffer]
//
// SDL backs a software window's framebuffer with an accelerated renderer unless told not to,
// which loads the GL stack; --no-gl-framebuffer tells it not to, as the game's window does.
#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>
#include <stdio.h>
#include <string.h>

int main(int argc, char **argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: sdlmin FONT [--no-gl-framebuffer]\n");
        return 2;
    }
    if (argc > 2 && strcmp(argv[2], "--no-gl-framebuffer") == 0) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0 || TTF_Init() != 0) {
        fprintf(stderr, "sdlmin: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window *w = SDL_CreateWindow("sdlmin", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 800, 600, 0);
    SDL_Renderer *r = w ? SDL_CreateRenderer(w, -1, SDL_RENDERER_SOFTWARE) : NULL;
    TTF_Font *f = TTF_OpenFont(argv[1], 32);
    if (!r || !f) {
        fprintf(stderr, "sdlmin: %s\n", SDL_GetError());
        return 1;
    }
    const SDL_Color white = {255, 255, 255, 255};
    SDL_Surface *s = TTF_RenderUTF8_Blended(f, "Hello 你好", white);
    SDL_Texture *t = SDL_CreateTextureFromSurface(r, s);
    SDL_Rect dst = {40, 40, s->w, s->h}, button = {40, 120, 200, 60};
    int dirty = 1;
    for (;;) {
        SDL_Event e;
        if (SDL_WaitEventTimeout(&e, 500)) {
            if (e.type == SDL_QUIT) break;
            if (e.type == SDL_WINDOWEVENT) dirty = 1;
        }
        if (dirty) {
            SDL_SetRenderDrawColor(r, 20, 20, 40, 255);
            SDL_RenderClear(r);
            SDL_RenderCopy(r, t, NULL, &dst);
            SDL_SetRenderDrawColor(r, 60, 120, 220, 255);
            SDL_RenderFillRect(r, &button);
            SDL_RenderPresent(r);
            dirty = 0;
        }
    }
    return 0;
}
