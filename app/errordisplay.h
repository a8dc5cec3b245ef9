// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <functional>

class Exception;

// The one place failures reach the user: a modal box with the error icon and one OK button.

// The box's text: the message, with a full stop added when its last character sorts after ".".
QString ErrorBoxText(const QString &message);

// The application title, the caption of every error box: the program file's name without its
// directory, cut at its first ".", all but the first character in lower case.
QString ApplicationTitle(const QString &programFile);

// Shows a failure in the error box, captioned with the running program's title.
void ShowException(const Exception &failure);

// Where failures go once the program is ending and no box may open: the log, each line the
// program's title, ": " and the box's text.
void LogException(const Exception &failure);

// Writes the text of the box now open and of those waiting for it to the log, and forgets them:
// the program is ending, and the box is about to be taken away unread.
void LogUnreadErrors();

// Tests put a recorder in place of the modal box; an empty function brings the box back.
using ErrorBox = std::function<void(const QString &text, const QString &caption)>;
void SetErrorBox(ErrorBox box);
