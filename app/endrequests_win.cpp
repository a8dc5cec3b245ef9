#include "app/endrequests.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>

#include <windows.h>

struct EndRequests::Watch : QAbstractNativeEventFilter {
    bool nativeEventFilter(const QByteArray &, void *message, qintptr *) override
    {
        const auto *msg = static_cast<const MSG *>(message);
        // wParam is false when the session goes on after all (another program refused).
        if (msg->message == WM_ENDSESSION && msg->wParam)
            QCoreApplication::quit(); // answered at once, before Qt's own handling
        return false;
    }
};

EndRequests::EndRequests(QObject *parent) : QObject(parent), m_watch(std::make_unique<Watch>())
{
    QCoreApplication::instance()->installNativeEventFilter(m_watch.get());
}

EndRequests::~EndRequests()
{
    QCoreApplication::instance()->removeNativeEventFilter(m_watch.get());
}
