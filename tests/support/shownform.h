// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
#pragma once

#include <memory>

class TForm1;

// Takes the control window away, Form1 first: a box shown while the window goes must not take it
// for its owner.
struct FormGone {
    void operator()(TForm1 *form) const;
};

// The control window of one test function, as the program holds it: Form1 is it while it lives.
using ShownForm = std::unique_ptr<TForm1, FormGone>;

// Makes the control window, sets Form1 to it and shows it; the test waits until it is active.
ShownForm ShowForm();
