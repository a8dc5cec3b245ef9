// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
// The dispatch point that keeps exceptions out of Qt's frames (Dispatch): what it shows of each.
#include "board/dispatch.h"
#include "board/exception.h"
#include "board/udpsockerror.h"
#include "press.h"

#include <QTest>

class TestDispatch : public QObject {
    Q_OBJECT

private:
    QStringList m_shown; // what the failure display was given

private slots:
    void initTestCase() { KeepShownFailures(m_shown); }
    void init() { m_shown.clear(); }

    // The dispatch point: EAbort is dropped, other failures shown, foreign throws shown empty.
    void dispatch()
    {
        Dispatch([] { throw EAbort(QStringLiteral("quiet")); });
        QVERIFY(m_shown.isEmpty());
        Dispatch([] { throw UDPSockError(QStringLiteral("loud")); });
        Dispatch([] { throw 42; });
        QCOMPARE(m_shown, (QStringList {QStringLiteral("loud"), QString()}));
    }
};

QTEST_GUILESS_MAIN(TestDispatch)
#include "tst_dispatch.moc"
