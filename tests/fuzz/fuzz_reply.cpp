// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
// A datagram of any size and bytes, through the endpoint on loopback, into the reply text and
// the red label that draws it.
#include "board/replies.h"
#include "board/tnmudp.h"
#include "board/udpsocket.h"
#include "check.h"
#include "window/replylabel.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QImage>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
TNMUDP *endpoint;
ReplyLabel *label;
UdpSocket *sender;
constexpr IPv4 Loopback = 0x7f000001;

struct Arrival {
    bool seen = false;
    int numberBytes = -1;
    QByteArray read;
    QString fromIP;
} arrival;

int lineBreaks(const QString &text)
{
    int breaks = 0;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('\r')) {
            ++breaks;
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
        } else if (text[i] == QLatin1Char('\n')) {
            ++breaks;
        }
    }
    return breaks;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QApplication(*argc, *argv);
    endpoint = new TNMUDP(0);
    QObject::connect(endpoint, &TNMUDP::OnDataReceived,
        [](QObject *, int numberBytes, const QString &fromIP, int) {
            arrival.seen = true;
            arrival.numberBytes = numberBytes;
            arrival.fromIP = fromIP;
            arrival.read = QByteArray(numberBytes, Qt::Uninitialized);
            int length = numberBytes;
            endpoint->ReadDatagram(arrival.read.data(), length);
            arrival.read.truncate(length);
        });
    sender = new UdpSocket;

    // Inside a group, as in the window: a label on its own is a window, which Qt keeps smaller
    // than the screen.
    auto *group = new QWidget;
    group->resize(365, 93);
    label = new ReplyLabel(group);
    label->move(13, 56);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(13);
    label->setFont(font);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const char *bytes = reinterpret_cast<const char *>(data);
    const int kept = int(qMin<std::size_t>(size, TNMUDP::StoreSize));

    // Over the wire: one arrival, cut to the store, read back as sent.
    if (size <= 65000) {
        arrival = Arrival();
        CHECK(sender->sendTo(Loopback, endpoint->BoundPort(), QByteArray(bytes, int(size))));
        const QDeadlineTimer deadline(5000);
        while (!arrival.seen && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        CHECK(arrival.seen);
        CHECK(arrival.numberBytes == kept);
        CHECK(arrival.read == QByteArray(bytes, kept));
        CHECK(arrival.fromIP == QLatin1String("127.0.0.1"));
    }

    // The text: the bytes up to the first NUL, one character each.
    const QString text = ReplyText(bytes, kept);
    CHECK(text.size() <= kept);
    for (int i = 0; i < text.size(); ++i)
        CHECK(text[i] == Windows1252Char(static_cast<unsigned char>(bytes[i])));
    CHECK(!text.contains(QChar(0)));
    CHECK(text.size() == kept || bytes[text.size()] == '\0');

    // The label keeps the whole text, and is as tall as its lines or reaches the group's edge.
    label->setText(text);
    label->adjustSize();
    CHECK(label->text() == text);
    const int room = label->parentWidget()->height() - label->y();
    // Lines are the font's height each, with its leading between them (not after the last).
    const QFontMetrics metrics = label->fontMetrics();
    const int lines = lineBreaks(text) + 1;
    CHECK(label->height()
        >= std::min(lines * metrics.height() + (lines - 1) * metrics.leading() - 1, room));
    QImage visible(365, 93, QImage::Format_RGB32);
    visible.fill(Qt::white);
    label->parentWidget()->render(&visible);
    return 0;
}
