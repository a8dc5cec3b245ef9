#pragma once

class QWidget;

// A live region: a widget whose new content a screen reader speaks wherever the focus is, as it
// speaks a browser's live region, without taking the focus from the button the user pressed.
//
// On Linux that is the reply label's notification role: Orca speaks a notification each time it
// shows. On Windows, where screen readers read UI Automation and Qt says nothing of live
// regions, the widget becomes a polite live region (LiveSetting Polite), with a native window of
// its own through which that is told, and each announcement raises LiveRegionChanged.

// Makes the widget a live region; called once, before the window shows.
void MakeLiveRegion(QWidget *widget);

// Tells screen readers that the live region's content has changed.
void AnnounceLiveRegion(QWidget *widget);
