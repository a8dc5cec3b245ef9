#pragma once

// The system's socket headers, for the socket code that is the same on every system.
#ifdef _WIN32
// winsock2.h first: it brings windows.h without the old winsock.h, and ws2tcpip.h builds on it.
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#endif
