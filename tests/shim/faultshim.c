// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
// Faults for tests, put in front of the C library with LD_PRELOAD:
//   VARNEX_FAIL_UDP_SOCKET=N  socket(AF_INET, SOCK_DGRAM) fails with errno N
//   VARNEX_FAIL_SENDTO=N      sendto() fails with errno N
//   varnex_shim_fail_receives(n)
//                             the next n recvfrom() calls take the datagram and fail with EIO;
//                             returns how many failures are still to come (n = -1 only asks)
//   VARNEX_SLOW_NAME=name, VARNEX_SLOW_MS=ms, VARNEX_SLOW_ADDR=a.b.c.d
//                             looking up that name takes ms milliseconds and answers a.b.c.d
// and one report, put in front of GLib, for the tests that ask which event loop a program runs:
//   VARNEX_REPORT_GLIB_LOOP=1 the first turn of GLib's main loop writes
//                             "faultshim: GLib's main loop turns" to the error output
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <netdb.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

static int failCode(const char *variable)
{
    const char *value = getenv(variable);
    return value && *value ? atoi(value) : 0;
}

int socket(int domain, int type, int protocol)
{
    static int (*real)(int, int, int);
    if (!real)
        real = (int (*)(int, int, int))dlsym(RTLD_NEXT, "socket");
    const int fail = failCode("VARNEX_FAIL_UDP_SOCKET");
    if (fail && domain == AF_INET && (type & 0xff) == SOCK_DGRAM) {
        errno = fail;
        return -1;
    }
    return real(domain, type, protocol);
}

static int failReceives;

int varnex_shim_fail_receives(int n)
{
    if (n >= 0)
        __atomic_store_n(&failReceives, n, __ATOMIC_SEQ_CST);
    return __atomic_load_n(&failReceives, __ATOMIC_SEQ_CST);
}

// The real functions' types by name: clang-format 14 and 21 write a cast to a pointer to a
// function returning ssize_t differently ("(ssize_t(*)(...))" against "(ssize_t (*)(...))").
typedef ssize_t (*SendTo)(int, const void *, size_t, int, const struct sockaddr *, socklen_t);
typedef ssize_t (*ReceiveFrom)(int, void *, size_t, int, struct sockaddr *, socklen_t *);

ssize_t sendto(int fd, const void *buffer, size_t length, int flags, const struct sockaddr *to,
    socklen_t toLength)
{
    static SendTo real;
    if (!real)
        real = (SendTo)dlsym(RTLD_NEXT, "sendto");
    const int fail = failCode("VARNEX_FAIL_SENDTO");
    if (fail) {
        errno = fail;
        return -1;
    }
    return real(fd, buffer, length, flags, to, toLength);
}

ssize_t recvfrom(
    int fd, void *buffer, size_t length, int flags, struct sockaddr *from, socklen_t *fromLength)
{
    static ReceiveFrom real;
    if (!real)
        real = (ReceiveFrom)dlsym(RTLD_NEXT, "recvfrom");
    const ssize_t received = real(fd, buffer, length, flags, from, fromLength);
    if (received >= 0 && __atomic_load_n(&failReceives, __ATOMIC_SEQ_CST) > 0) {
        __atomic_sub_fetch(&failReceives, 1, __ATOMIC_SEQ_CST);
        errno = EIO;
        return -1;
    }
    return received;
}

int getaddrinfo(
    const char *node, const char *service, const struct addrinfo *hints, struct addrinfo **res)
{
    static int (*real)(const char *, const char *, const struct addrinfo *, struct addrinfo **);
    if (!real)
        real = (int (*)(const char *, const char *, const struct addrinfo *,
            struct addrinfo **))dlsym(RTLD_NEXT, "getaddrinfo");
    const char *slow = getenv("VARNEX_SLOW_NAME");
    if (node && slow && strcmp(node, slow) == 0) {
        const char *ms = getenv("VARNEX_SLOW_MS");
        const long wait = ms ? atol(ms) : 1000;
        struct timespec pause = {wait / 1000, (wait % 1000) * 1000000L};
        while (nanosleep(&pause, &pause) != 0 && errno == EINTR) { }
        const char *address = getenv("VARNEX_SLOW_ADDR");
        node = address ? address : "127.0.0.1";
    }
    return real(node, service, hints, res);
}

int g_main_context_iteration(void *context, int mayBlock)
{
    static int (*real)(void *, int);
    if (!real)
        real = (int (*)(void *, int))dlsym(RTLD_NEXT, "g_main_context_iteration");
    static int reported;
    if (!__atomic_exchange_n(&reported, 1, __ATOMIC_SEQ_CST)
        && failCode("VARNEX_REPORT_GLIB_LOOP")) {
        static const char line[] = "faultshim: GLib's main loop turns\n";
        const ssize_t written = write(2, line, sizeof line - 1);
        (void)written;
    }
    return real(context, mayBlock);
}
