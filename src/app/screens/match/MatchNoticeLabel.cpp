/*
 * Builds a full-width banner label that its Qt parent owns and deletes.
 */
#include "app/screens/match/MatchNoticeLabel.h"

#include <QLabel>
#include <QString>

#include "app/core/Global.h"

namespace app {

QLabel* make_match_notice_label(QWidget* parent, const QString& object_name) {
  auto* label = new QLabel(parent);
  label->setObjectName(object_name);
  label->setAlignment(Qt::AlignCenter);
  // Covers y 150 to 190, ending above OnlineMatch's post-game buttons at 214.
  label->setGeometry(0, 150, Global::RESOLUTION_WIDTH, 40);
  label->setStyleSheet("font-size: 16px; color: #ff5a5a; background-color: rgba(0, 0, 0, 160);");
  // Without an explicit hide, Qt would show the label along with its parent.
  label->hide();
  return label;
}

}  // namespace app
