#pragma once
// The red banner across the stage that tells why an online or watched match stopped.

class QLabel;
class QString;
class QWidget;

namespace app {

// Hidden until a text is set and shown.
QLabel* make_match_notice_label(QWidget* parent, const QString& object_name);

}  // namespace app
