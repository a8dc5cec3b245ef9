// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
#include "shownform.h"

#include "window/unit1.h"

// Keeps Form1 in step with the window: set before it shows, cleared before it is deleted.
void FormGone::operator()(TForm1 *form) const
{
    Form1 = nullptr;
    delete form;
}

ShownForm ShowForm()
{
    ShownForm form(new TForm1);
    Form1 = form.get();
    form->show();
    return form;
}
