// The mutant's turn options carry their own titles in the panel, not their record keys.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>

#include <memory>
#include <string>

#include "app/screens/panel/MoveDataPanel.h"
#include "app/widgets/DataWidget.h"
#include "characters/mutant/Mutant.h"

namespace app {
namespace {

// The text the widget of an option shows as its title.
QString title_of(const DataWidget& w) {
  if (const auto* box = w.findChild<QCheckBox*>()) return box->text();
  if (const auto* label = w.findChild<QLabel*>("Label")) return label->text();
  return {};
}

TEST(MutantExtraLabels, EveryShownOptionIsTitledByWhatItDoes) {
  struct Case {
    const char* option;
    const char* title;
  };
  const sim::MoveOptions& declared = characters::mutant::Mutant::extra_option_declaration();
  for (const Case& c : {Case{"spike_enabled", "Spike"}, Case{"bloom", "Bloom"}, Case{"juke", "Juke"},
                        Case{"juke_dir", "Juke Direction"}}) {
    SCOPED_TRACE(c.option);
    const sim::MoveOption* option = nullptr;
    for (const sim::MoveOption& o : declared.widgets())
      if (o.name == c.option) option = &o;
    ASSERT_NE(option, nullptr);
    std::unique_ptr<DataWidget> widget(MoveDataPanel::make_widget(*option, nullptr));
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(title_of(*widget).toStdString(), c.title);
    EXPECT_EQ(widget->objectName().toStdString(), c.option) << "the record key stays the widget's name";
  }
}

}  // namespace
}  // namespace app
