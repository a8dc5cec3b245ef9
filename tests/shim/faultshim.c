// Faults for tests, put in front of the C library with LD_PRELOAD:
//   VARNEX_FAIL_UDP_SOCKET=N  socket(AF_INET, SOCK_DGRAM) fails with errno N
//   VARNEX_SLOW_NAME=name, VARNEX_SLOW_MS=ms, VARNEX_SLOW_ADDR=a.b.c.d
//                             looking up that name takes ms milliseconds and answers a.b.c.d
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <netdb.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <time.h>

int socket(int domain, int type, int protocol)
{
    static int (*real)(int, int, int);
    if (!real)
        real = (int (*)(int, int, int))dlsym(RTLD_NEXT, "socket");
    const char *fail = getenv("VARNEX_FAIL_UDP_SOCKET");
    if (fail && *fail && domain == AF_INET && (type & 0xff) == SOCK_DGRAM) {
        errno = atoi(fail);
        return -1;
    }
    return real(domain, type, protocol);
}

int getaddrinfo(const char *node, const char *service, const struct addrinfo *hints,
                struct addrinfo **res)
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
        while (nanosleep(&pause, &pause) != 0 && errno == EINTR) {
        }
        const char *address = getenv("VARNEX_SLOW_ADDR");
        node = address ? address : "127.0.0.1";
    }
    return real(node, service, hints, res);
}
