// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
// Preloaded into a program that callgrind counts: ends it the moment it asks the X server to
// map its first window, so that start-up is counted to the same point every run.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <unistd.h>

typedef struct xcb_connection_t xcb_connection_t;
typedef struct {
    unsigned int sequence;
} xcb_void_cookie_t;

// Function types by name: clang-format 14 and 21 write a cast to a pointer to one whose return
// type is a name differently ("(T(*)(...))" against "(T (*)(...))").
typedef xcb_void_cookie_t (*MapWindow)(xcb_connection_t *, unsigned int);

xcb_void_cookie_t xcb_map_window(xcb_connection_t *connection, unsigned int window)
{
    const MapWindow map = (MapWindow)dlsym(RTLD_NEXT, "xcb_map_window");
    int (*flush)(xcb_connection_t *) = (int (*)(xcb_connection_t *))dlsym(RTLD_NEXT, "xcb_flush");
    const xcb_void_cookie_t cookie = map(connection, window);
    flush(connection);
    _exit(0);
    return cookie;
}
