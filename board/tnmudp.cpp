#include "board/tnmudp.h"

#include "board/sendqueue.h"
#include "board/udpsockerror.h"

#include <QSocketNotifier>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

sockaddr_in socketAddress(IPv4 address, quint16 port)
{
    sockaddr_in sa {};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(address);
    sa.sin_port = htons(port);
    return sa;
}
} // namespace

TNMUDP::TNMUDP(quint16 localPort, QObject *parent)
    : QObject(parent), m_localPort(localPort),
      m_sends(new SendQueue([this](IPv4 address, quint16 port,
                                const QByteArray &message) { sendTo(address, port, message); },
          this))
{
    connect(m_sends, &SendQueue::drained, this, &TNMUDP::AllSent);

    m_socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (m_socket < 0)
        throw UDPSockError(QStringLiteral("Unknown Error No. %1").arg(errno));

    // No SO_REUSEADDR: a second program on the port is a conflict we report, not a silent
    // split of the board's replies.
    const sockaddr_in local = socketAddress(INADDR_ANY, localPort);
    if (::bind(m_socket, reinterpret_cast<const sockaddr *>(&local), sizeof local) != 0)
        m_bindErrno = errno;

    m_readable = new QSocketNotifier(m_socket, QSocketNotifier::Read, this);
    connect(m_readable, &QSocketNotifier::activated, this, &TNMUDP::readArrival);
}

TNMUDP::~TNMUDP()
{
    delete m_readable; // before the descriptor it watches goes
    ::close(m_socket);
}

quint16 TNMUDP::BoundPort() const
{
    if (m_bindErrno != 0)
        return 0;
    sockaddr_in local {};
    socklen_t size = sizeof local;
    if (::getsockname(m_socket, reinterpret_cast<sockaddr *>(&local), &size) != 0)
        return 0;
    return ntohs(local.sin_port);
}

void TNMUDP::CheckBound() const
{
    if (m_bindErrno == 0)
        return;
    // Unbound, the socket takes a port of the system's choosing at its first send: replies to
    // that port still come in, replies to our own port cannot.
    const QString format = QStringLiteral(
        "Cannot listen on local port %1: %2. Commands still go out, from a port the system picks; "
        "replies the board sends to port %1 cannot arrive until the panel is restarted, while "
        "replies to the port a command came from still show");
    throw UDPSockError(format.arg(QString::number(m_localPort), systemReason(m_bindErrno)));
}

void TNMUDP::SendDatagram(const char *bytes, int length)
{
    m_sends->push(m_remoteHost, quint16(m_remotePort), QByteArray(bytes, length));
}

bool TNMUDP::Sending() const
{
    return !m_sends->isEmpty();
}

void TNMUDP::sendTo(IPv4 address, quint16 port, const QByteArray &message)
{
    if (address == INADDR_ANY)
        throw UDPSockError(QStringLiteral("Null Remote Address"));
    const sockaddr_in remote = socketAddress(address, port);
    const ssize_t sent = ::sendto(m_socket, message.constData(), size_t(message.size()), 0,
        reinterpret_cast<const sockaddr *>(&remote), sizeof remote);
    if (sent < 0) {
        const int error = errno;
        const QString format = QStringLiteral("Cannot send to %1 port %2: %3");
        throw UDPSockError(
            format.arg(FormatIPv4(address), QString::number(port), systemReason(error)));
    }
    m_lastRemote = address;
}

void TNMUDP::readArrival()
{
    sockaddr_in from {};
    socklen_t fromSize = sizeof from;
    // MSG_TRUNC makes the kernel report the full size of a longer datagram; we keep its start.
    const ssize_t received = ::recvfrom(m_socket, m_store, sizeof m_store, MSG_TRUNC,
        reinterpret_cast<sockaddr *>(&from), &fromSize);
    if (received < 0)
        return; // nothing to show: a failed receive leaves the label as it is
    m_stored = int(qMin<ssize_t>(received, StoreSize));
    emit OnDataReceived(
        this, m_stored, FormatIPv4(ntohl(from.sin_addr.s_addr)), ntohs(from.sin_port));
}

void TNMUDP::ReadDatagram(char *buffer, int &length) const
{
    length = qBound(0, length, m_stored);
    if (length > 0)
        std::memcpy(buffer, m_store, size_t(length));
}
