// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
// The error box and what it shows, in-process (offscreen): its text and caption, the real box
// and whose dialog it is, and the keys it takes.
#include "app/boxkeys.h"
#include "app/errordisplay.h"
#include "board/dispatch.h"
#include "board/exception.h"
#include "window/unit1.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <bitset>
#include <memory>
#include <optional>

class TestErrorDisplay : public QObject {
    Q_OBJECT

private:
    QWidget m_notLookedAt; // stands for "no box seen" where a box's owner is looked at

private slots:
    void initTestCase() { SetFailureDisplay(ShowException); }

    void boxKeys_data()
    {
        QTest::addColumn<bool>("askServer");
        QTest::addColumn<bool>("downAtOpen");
        QTest::addColumn<QString>("events");
        QTest::addColumn<bool>("dismissed");
        // Return's events at the box: "p" a press, "*" marked by Qt as a repeat, "r" a release,
        // "^" with the key still down at the X server. Without askServer the window system
        // cannot be asked (not X11), and only Qt's marks count.
        QTest::newRow("held on, repeats unmarked") << true << true << "r^ p r^ p r^ p" << false;
        QTest::newRow("held on, repeats marked") << true << true << "p* p* p* p*" << false;
        QTest::newRow("held, then let go and pressed") << true << true << "r^ p r p" << true;
        QTest::newRow("pressed once the box is up") << true << false << "p" << true;
        QTest::newRow("held, not X11") << false << true << "p* p* p* r" << false;
        QTest::newRow("held, let go and pressed, not X11") << false << true << "p* r p" << true;
        QTest::newRow("pressed once the box is up, not X11") << false << false << "p" << true;
    }
    // A box does not take the key that was down as it opened: Return held from the press that
    // failed does not press its OK, however its repeats come; the next Return does.
    void boxKeys()
    {
        QFETCH(bool, askServer);
        QFETCH(bool, downAtOpen);
        QFETCH(QString, events);
        QFETCH(bool, dismissed);
        constexpr quint32 Return = 36;
        bool downAtServer = downAtOpen;
        QMessageBox box(QMessageBox::Critical, "tst_errordisplay", "Null Remote Address.");
        new BoxKeys(
            &box,
            [&]() -> std::optional<std::bitset<256>> {
                if (!askServer)
                    return std::nullopt;
                std::bitset<256> down;
                down[Return] = downAtServer;
                return down;
            },
            [&](quint32 code) -> std::optional<bool> {
                if (!askServer)
                    return std::nullopt;
                return code == Return && downAtServer;
            });
        box.show();
        QVERIFY(QTest::qWaitForWindowActive(&box));
        QSignalSpy clicked(&box, &QMessageBox::buttonClicked);
        for (const QString &event : events.split(' ')) {
            downAtServer = event.endsWith('^') || event.startsWith('p');
            QKeyEvent key(event.startsWith('p') ? QEvent::KeyPress : QEvent::KeyRelease,
                Qt::Key_Return, Qt::NoModifier, Return, 0, 0, "\r", event.endsWith('*'));
            QApplication::sendEvent(QApplication::focusWidget(), &key);
        }
        QCOMPARE(clicked.count(), dismissed ? 1 : 0);
    }

    void realErrorBox_data()
    {
        QTest::addColumn<bool>("windowUp");
        QTest::newRow("over the control window") << true;
        QTest::newRow("no control window (a failed start)") << false;
    }
    // The real error box: modal, error icon, one OK, the title as caption, text shown as text.
    // While the control window is up the box is its dialog, for the window manager to keep with
    // it and above it; with no window it stands alone.
    void realErrorBox()
    {
        QFETCH(bool, windowUp);
        SetErrorBox({});
        std::unique_ptr<TForm1> window;
        if (windowUp) {
            window = std::make_unique<TForm1>();
            Form1 = window.get();
            window->show();
            QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        }
        const auto noWindow = qScopeGuard([] { Form1 = nullptr; });
        QString text, title;
        Qt::TextFormat format = Qt::AutoText;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QMessageBox::StandardButtons buttons;
        Qt::WindowModality modality = Qt::NonModal;
        const QWidget *owner = &m_notLookedAt;
        const QWindow *transientFor = nullptr;
        QTimer::singleShot(50, this, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            text = box->text();
            title = box->windowTitle();
            format = box->textFormat();
            icon = box->icon();
            buttons = box->standardButtons();
            modality = box->windowModality();
            owner = box->parentWidget();
            transientFor = box->windowHandle()->transientParent();
            QTest::keyClick(box, Qt::Key_Return);
        });
        Dispatch([] { throw Exception(QStringLiteral("<b>bold</b> &amp; more")); });
        QCOMPARE(text, QStringLiteral("<b>bold</b> &amp; more."));
        QCOMPARE(title, QStringLiteral("tst_errordisplay"));
        QCOMPARE(format, Qt::PlainText);
        QCOMPARE(icon, QMessageBox::Critical);
        QCOMPARE(buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(modality, Qt::ApplicationModal);
        QCOMPARE(owner, window.get());
        QCOMPARE(transientFor, window ? window->windowHandle() : nullptr);
    }

    void errorText_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("text");
        QTest::newRow("letter") << "Null Remote Address"
                                << "Null Remote Address.";
        QTest::newRow("digit") << "Unknown Error No. 97"
                               << "Unknown Error No. 97.";
        QTest::newRow("bang") << "ok!"
                              << "ok!";
        QTest::newRow("full stop") << "done."
                                   << "done.";
        QTest::newRow("paren") << "(x)"
                               << "(x)";
        QTest::newRow("blank") << "x "
                               << "x ";
        QTest::newRow("empty") << ""
                               << "";
    }
    void errorText()
    {
        QFETCH(QString, message);
        QFETCH(QString, text);
        QCOMPARE(ErrorBoxText(message), text);
    }

    void applicationTitle_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("title");
        QTest::newRow("PANEL.EXE") << "/opt/board tools/PANEL.EXE"
                                   << "Panel";
        QTest::newRow("varnex") << "/usr/bin/varnex"
                                << "varnex";
        QTest::newRow("two dots") << "/x/Relay.Panel.bin"
                                  << "Relay";
        QTest::newRow("upper, no dot") << "VARNEX"
                                       << "Varnex";
    }
    void applicationTitle()
    {
        QFETCH(QString, file);
        QFETCH(QString, title);
        QCOMPARE(ApplicationTitle(file), title);
    }
};

QTEST_MAIN(TestErrorDisplay)
#include "tst_errordisplay.moc"
