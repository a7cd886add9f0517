// Preloaded into a program under test: every open for writing of a path under
// $KV_HANG_WRITES_UNDER blocks for good, as on a network share that stopped answering.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static int Hangs(const char* path, int flags) {
    const char* under = getenv("KV_HANG_WRITES_UNDER");
    if (!under || !*under || !path || (flags & (O_WRONLY | O_RDWR | O_CREAT)) == 0) return 0;
    return strncmp(path, under, strlen(under)) == 0;
}

static void HangForGood(void) {
    for (;;) pause();
}

static mode_t ModeOf(int flags, va_list args) {
    return (flags & (O_CREAT | O_TMPFILE)) ? (mode_t)va_arg(args, int) : 0;
}

// Holds an open for writing under the folder, else hands it to the next `symbol`.
static int OpenPath(const char* symbol, const char* path, int flags, mode_t mode) {
    if (Hangs(path, flags)) HangForGood();
    int (*real)(const char*, int, ...) = (int (*)(const char*, int, ...))dlsym(RTLD_NEXT, symbol);
    return real(path, flags, mode);
}

int open(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = ModeOf(flags, args);
    va_end(args);
    return OpenPath("open", path, flags, mode);
}

int open64(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = ModeOf(flags, args);
    va_end(args);
    return OpenPath("open64", path, flags, mode);
}

int openat(int dir, const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = ModeOf(flags, args);
    va_end(args);
    if (Hangs(path, flags)) HangForGood();
    int (*real)(int, const char*, int, ...) = (int (*)(int, const char*, int, ...))dlsym(RTLD_NEXT, "openat");
    return real(dir, path, flags, mode);
}
