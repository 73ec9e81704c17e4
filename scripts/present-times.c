/* Preloaded into the game by scripts/measure-motion: writes the monotonic
 * time of every present (SDL_RenderPresent, SDL_UpdateWindowSurface and
 * SDL_UpdateWindowSurfaceRects called by the game) to the file named by
 * PRESENT_TIMES, one line "seconds" each, so frames are counted from outside. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static FILE *out;

static void note(void) {
    if (!out) {
        const char *path = getenv("PRESENT_TIMES");
        if (!path) return;
        out = fopen(path, "w");
        if (!out) return;
        setvbuf(out, NULL, _IOLBF, 0);
    }
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    fprintf(out, "%.6f\n", t.tv_sec + t.tv_nsec / 1e9);
}

void SDL_RenderPresent(void *renderer) {
    static void (*real)(void *);
    if (!real) real = (void (*)(void *))dlsym(RTLD_NEXT, "SDL_RenderPresent");
    real(renderer);
    note();
}

int SDL_UpdateWindowSurface(void *window) {
    static int (*real)(void *);
    if (!real) real = (int (*)(void *))dlsym(RTLD_NEXT, "SDL_UpdateWindowSurface");
    int r = real(window);
    note();
    return r;
}

int SDL_UpdateWindowSurfaceRects(void *window, const void *rects, int n) {
    static int (*real)(void *, const void *, int);
    if (!real) real = (int (*)(void *, const void *, int))dlsym(RTLD_NEXT, "SDL_UpdateWindowSurfaceRects");
    int r = real(window, rects, n);
    note();
    return r;
}
