// The custom hit spark editor on the customization screen, in the game's own window at both sizes with
// a real pointer: a spark of a sprite and two particle slots is made, plays in the preview, is saved and
// comes back the same after the game restarts; copy, paste and swap of a slot and of the whole spark;
// loads of unusual records (a missing second slot, an unknown sprite, a slot that is no dictionary, a
// load while the second slot is shown); the preset tab keeps the custom design. Every control of the
// editor shows its whole text and none overlaps another.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGraphicsProxyWidget>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <filesystem>
#include <string>
#include <vector>

#include "app/ScaledWindowFixture.h"
#include "app/kit/Theme.h"
#include "app/screens/custom/CustomizationScreen.h"
#include "app/screens/custom/ParticleSettingsForm.h"
#include "app/screens/custom/spark/HitsparkDisplay.h"
#include "app/screens/custom/spark/HitsparkEditor.h"
#include "app/screens/menus/MainMenu.h"
#include "app/screens/menus/MenuLayer.h"
#include "app/widgets/CollapsibleSection.h"
#include "app/widgets/SettingsSlider.h"
#include "sim/style/StyleFiles.h"

namespace app::test {
namespace {

namespace fs = std::filesystem;
using engine::Dictionary;
using engine::Variant;

double amount_of(const std::optional<Dictionary>& slot) {
  if (!slot) return -1.0;
  const Variant v = slot->get("amount");
  return v.is_int() ? static_cast<double>(v.as_int()) : v.is_real() ? v.as_real() : -1.0;
}

class CustomSparkEditorTest : public ScaledWindowFixture {
 protected:
  fs::path styles() const { return global_->data_dir() / "custom"; }
  CustomizationScreen* screen() const { return main_->customization_screen(); }
  HitsparkEditor* editor() const { return screen()->hitspark_editor(); }

  void open_screen() {
    ASSERT_TRUE(Theme::apply(*main_));
    click(main_->menus()->main_menu()->customize_button());
    ASSERT_TRUE(screen()->isVisible());
    if (!editor()->is_expanded()) click(editor()->header());
    ASSERT_TRUE(editor()->is_expanded());
  }
  // Layouts changed by the last input are applied before the next is aimed.
  static void settle() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  }
  void click(const QWidget* w, QPointF at = QPointF(-1, -1)) {
    ASSERT_NE(w, nullptr);
    settle();
    ASSERT_TRUE(w->isVisible()) << w->objectName().toStdString();
    if (at.x() < 0) at = QPointF(w->width() / 2.0, w->height() / 2.0);
    mouse_->click_at(w, at);
  }
  void click_toggle(QCheckBox* box) {
    scroll_to(box);
    click(box, QPointF(7, box->height() / 2.0));
  }
  // Opens the sections the control is in, then wheels the editor's list until it lies wholly in view.
  void scroll_to(QWidget* w) {
    std::vector<CollapsibleSection*> closed;
    for (QWidget* p = w->parentWidget(); p && p != editor(); p = p->parentWidget())
      if (auto* section = qobject_cast<CollapsibleSection*>(p); section && !section->is_expanded())
        closed.push_back(section);
    for (auto it = closed.rbegin(); it != closed.rend(); ++it) {
      ASSERT_NO_FATAL_FAILURE(wheel_into_view((*it)->header()));
      click((*it)->header());
      ASSERT_TRUE((*it)->is_expanded());
    }
    wheel_into_view(w);
  }
  void wheel_into_view(QWidget* w) {
    auto* area = qobject_cast<QScrollArea*>(editor()->parentWidget()->parentWidget()->parentWidget());
    ASSERT_NE(area, nullptr);
    QWidget* viewport = area->viewport();
    // Over the scroll bar: a slider under the pointer would take the wheel for itself.
    QScrollBar* bar = area->verticalScrollBar();
    for (int i = 0; i < 200; ++i) {
      settle();
      const QRect r(w->mapTo(viewport, QPoint(0, 0)), w->size());
      if (viewport->rect().contains(r)) return;
      ASSERT_TRUE(bar->isVisible());
      mouse_->move_to(bar, QPointF(bar->width() / 2.0, bar->height() / 2.0));
      mouse_->wheel(r.top() < 0 ? 1 : -1);
    }
    FAIL() << "could not scroll to " << w->objectName().toStdString();
  }
  void click_tab(QTabBar* bar, int tab) {
    scroll_to(bar);
    click(bar, QRectF(bar->tabRect(tab)).center());
    ASSERT_EQ(bar->currentIndex(), tab);
  }
  void open_custom_tab() { ASSERT_NO_FATAL_FAILURE(click_tab(editor()->tabs(), HitsparkEditor::CUSTOM_TAB)); }
  void pick_sprite(const QString& label) {
    QComboBox* box = editor()->sprite_option();
    scroll_to(box);
    click(box);
    QAbstractItemView* list = box->view();
    ASSERT_TRUE(list->isVisible());
    const int row = box->findText(label);
    ASSERT_GE(row, 0);
    const QRect item = list->visualRect(list->model()->index(row, 0));
    click(list->viewport(), QRectF(item).center());
    ASSERT_EQ(box->currentText(), label);
  }
  void type_into(QLineEdit* edit, const QString& text) {
    scroll_to(edit);
    click(edit);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
  }
  SettingsSlider* amount() const { return editor()->form()->findChild<SettingsSlider*>("Particle Amount"); }
  void type_amount(int value) { type_into(amount()->value_box(), QString::number(value)); }
  void physics_steps(int n) {
    for (int i = 0; i < n; ++i) editor()->physics_frame();
  }

  // The editor's own controls outside the settings form: whole texts, no overlaps, inside the panel.
  void expect_readable_editor() {
    settle();
    std::vector<QWidget*> controls = {editor()->sprite_option(),
                                      editor()->flip_when_facing_left(),
                                      editor()->show_particles(),
                                      editor()->slot_tabs(),
                                      editor()->copy_hitspark_button,
                                      editor()->paste_hitspark_button,
                                      editor()->copy_hitspark_particles_button,
                                      editor()->paste_hitspark_particles_button,
                                      editor()->swap_hitspark_particles_button,
                                      editor()->findChild<QLabel*>("HitsparkSpriteLabel")};
    for (QPushButton* b : editor()->findChildren<QPushButton*>("HitsparkPresetButton")) controls.push_back(b);
    std::vector<std::pair<QWidget*, QRect>> placed;
    const QWidget* panel = screen()->findChild<QWidget*>("Panel");
    for (QWidget* w : controls) {
      ASSERT_NE(w, nullptr);
      if (!w->isVisible()) continue;
      QString text;
      int room = w->contentsRect().width();
      if (auto* b = qobject_cast<QAbstractButton*>(w)) text = b->text();
      if (qobject_cast<QPushButton*>(w)) room = w->width() - 8;
      if (qobject_cast<QCheckBox*>(w)) room = w->width() - 16;
      if (auto* l = qobject_cast<QLabel*>(w)) text = l->text();
      EXPECT_LE(w->fontMetrics().horizontalAdvance(text), room) << "cut off: " << text.toStdString();
      EXPECT_GE(w->height(), w->fontMetrics().height()) << "too low: " << w->objectName().toStdString();
      const QRect r(w->mapTo(panel, QPoint(0, 0)), w->size());
      EXPECT_LE(r.right(), panel->width()) << "past the panel: " << w->objectName().toStdString();
      EXPECT_GE(r.left(), 0) << w->objectName().toStdString();
      for (const auto& [other, o] : placed)
        EXPECT_FALSE(r.intersects(o))
            << w->objectName().toStdString() << " overlaps " << other->objectName().toStdString();
      placed.emplace_back(w, r);
    }
    if (auto* bar = editor()->slot_tabs()) {
      for (int i = 0; i < bar->count(); ++i)
        EXPECT_LE(bar->fontMetrics().horizontalAdvance(bar->tabText(i)), bar->tabRect(i).width());
    }
  }
};

TEST_P(CustomSparkEditorTest, TwoParticleSlotsPlayInThePreviewAndComeBackAfterARestart) {
  ASSERT_TRUE(global_->save_username("Ada"));
  ASSERT_NO_FATAL_FAILURE(open_screen());
  HitsparkEditor* e = editor();
  EXPECT_EQ(e->selected_hitspark, "bash");
  EXPECT_FALSE(e->paste_hitspark_particles_button->isEnabled());
  EXPECT_FALSE(e->paste_hitspark_button->isEnabled());
  ASSERT_NO_FATAL_FAILURE(expect_readable_editor());
  ASSERT_NO_FATAL_FAILURE(open_custom_tab());
  EXPECT_EQ(e->selected_hitspark, "custom");
  EXPECT_FALSE(screen()->style_modified_since_load);  // a tab is no edit
  ASSERT_NO_FATAL_FAILURE(expect_readable_editor());

  ASSERT_NO_FATAL_FAILURE(pick_sprite("fire"));
  EXPECT_EQ(e->custom_hitspark_sprite, "fire");
  EXPECT_TRUE(screen()->style_modified_since_load);
  ASSERT_NO_FATAL_FAILURE(click_toggle(e->show_particles()));
  // A slot shown before any edit plays the settings the form shows, which a save would write.
  physics_steps(2);
  ASSERT_NE(e->display()->spark(), nullptr);
  EXPECT_EQ(e->display()->spark()->slot_count(), 1u);
  ASSERT_TRUE(e->custom_hitspark_particles[0].has_value());
  EXPECT_TRUE(*e->custom_hitspark_particles[0] == e->custom_hitspark().particles->values);
  ASSERT_NO_FATAL_FAILURE(type_amount(7));
  ASSERT_NO_FATAL_FAILURE(click_tab(e->slot_tabs(), 1));
  EXPECT_EQ(e->current_hitspark_particle_slot, 1);
  EXPECT_FALSE(e->show_particles()->isChecked());
  ASSERT_NO_FATAL_FAILURE(click_toggle(e->show_particles()));
  ASSERT_NO_FATAL_FAILURE(type_amount(12));
  EXPECT_EQ(amount_of(e->custom_hitspark_particles[0]), 7.0);
  EXPECT_EQ(amount_of(e->custom_hitspark_particles[1]), 12.0);

  // The preview plays this spark: the sprite and both slots, particles flying.
  physics_steps(6);
  const particles::HitSparkEffect* spark = e->display()->spark();
  ASSERT_NE(spark, nullptr);
  EXPECT_EQ(spark->sprite(), "fire");
  EXPECT_EQ(spark->slot_count(), 2u);
  EXPECT_GT(spark->live_particles(), 0);
  const QImage shown = e->display()->grab().toImage();
  int lit = 0;
  for (int y = 0; y < shown.height(); ++y)
    for (int x = 0; x < shown.width(); ++x) lit += qGray(shown.pixel(x, y)) > 100;
  EXPECT_GT(lit, 20);

  auto* name = screen()->findChild<QLineEdit*>("StyleName");
  name->selectAll();
  QTest::keyClicks(name, "sparky");
  click(screen()->findChild<QPushButton*>("SaveButton"));
  const sim::StyleResult saved = sim::load_style_file(styles() / "sparky.style");
  ASSERT_TRUE(saved) << saved.error();
  EXPECT_EQ(saved->hitspark, "custom");
  ASSERT_TRUE(saved->custom_hitspark.has_value());
  const sim::CustomHitspark& c = *saved->custom_hitspark;
  EXPECT_EQ(c.sprite, "fire");
  EXPECT_TRUE(c.show_particles);
  EXPECT_TRUE(c.show_particles_2);
  ASSERT_TRUE(c.particles && c.particles_2);
  EXPECT_EQ(c.particles->number("amount"), 7.0);
  EXPECT_EQ(c.particles_2->number("amount"), 12.0);
  EXPECT_TRUE(c.particles->flag("in_front"));
  EXPECT_EQ(c.particles->number("explosiveness"), 1.0);
  // What was written is what the editor holds, key for key.
  EXPECT_TRUE(*saved == screen()->get_style_data());

  stop_game();
  ASSERT_NO_FATAL_FAILURE(start_game());
  ASSERT_NO_FATAL_FAILURE(open_screen());
  click(screen()->findChild<QPushButton*>("ManageStylesButton"));
  QWidget* row = screen()->findChild<QWidget*>("sparky");
  ASSERT_NE(row, nullptr);
  click(row->findChild<QPushButton*>("StyleRowButton"));
  click(screen()->findChild<QPushButton*>("ManageStylesButton"));
  e = editor();
  EXPECT_FALSE(screen()->style_modified_since_load);
  EXPECT_EQ(e->tabs()->currentIndex(), HitsparkEditor::CUSTOM_TAB);
  EXPECT_EQ(e->sprite_option()->currentText(), "fire");
  EXPECT_EQ(e->slot_tabs()->currentIndex(), 0);
  EXPECT_TRUE(e->show_particles()->isChecked());
  EXPECT_EQ(amount()->get_data(), 7.0);
  EXPECT_TRUE(*saved == screen()->get_style_data());
  ASSERT_NO_FATAL_FAILURE(click_tab(e->slot_tabs(), 1));
  EXPECT_EQ(amount()->get_data(), 12.0);
  EXPECT_FALSE(screen()->style_modified_since_load);  // switching slots is no edit
}

TEST_P(CustomSparkEditorTest, CopyPasteAndSwapOfSlotsAndOfTheWholeSpark) {
  ASSERT_NO_FATAL_FAILURE(open_screen());
  HitsparkEditor* e = editor();
  ASSERT_NO_FATAL_FAILURE(open_custom_tab());
  ASSERT_NO_FATAL_FAILURE(click_toggle(e->show_particles()));
  ASSERT_NO_FATAL_FAILURE(type_amount(5));
  ASSERT_NO_FATAL_FAILURE(scroll_to(e->copy_hitspark_particles_button));
  click(e->copy_hitspark_particles_button);
  EXPECT_TRUE(e->paste_hitspark_particles_button->isEnabled());
  EXPECT_FALSE(e->paste_hitspark_button->isEnabled());  // a copy of the other kind

  // Paste into slot 2: shown, the same settings, a copy of its own.
  ASSERT_NO_FATAL_FAILURE(click_tab(e->slot_tabs(), 1));
  screen()->style_modified_since_load = false;
  ASSERT_NO_FATAL_FAILURE(scroll_to(e->paste_hitspark_particles_button));
  click(e->paste_hitspark_particles_button);
  EXPECT_EQ(e->current_hitspark_particle_slot, 1);
  EXPECT_TRUE(e->custom_hitspark_show_particles[1]);
  EXPECT_TRUE(e->show_particles()->isChecked());
  EXPECT_EQ(amount()->get_data(), 5.0);
  ASSERT_TRUE(e->custom_hitspark_particles[1].has_value());
  EXPECT_TRUE(*e->custom_hitspark_particles[1] == *e->custom_hitspark_particles[0]);
  EXPECT_FALSE(e->custom_hitspark_particles[1]->same_storage(*e->custom_hitspark_particles[0]));
  EXPECT_TRUE(screen()->style_modified_since_load);
  EXPECT_EQ(e->selected_hitspark, "custom");

  // Swap while slot 2 is current: slot 2 stays current and shows what slot 1 held.
  ASSERT_NO_FATAL_FAILURE(type_amount(9));
  EXPECT_EQ(amount_of(e->custom_hitspark_particles[1]), 9.0);
  ASSERT_NO_FATAL_FAILURE(scroll_to(e->swap_hitspark_particles_button));
  click(e->swap_hitspark_particles_button);
  EXPECT_EQ(e->current_hitspark_particle_slot, 1);
  EXPECT_EQ(e->slot_tabs()->currentIndex(), 1);
  EXPECT_EQ(amount()->get_data(), 5.0);
  EXPECT_EQ(amount_of(e->custom_hitspark_particles[0]), 9.0);
  EXPECT_EQ(amount_of(e->custom_hitspark_particles[1]), 5.0);

  // The whole spark: copied, changed, pasted back.
  ASSERT_NO_FATAL_FAILURE(scroll_to(e->copy_hitspark_button));
  click(e->copy_hitspark_button);
  EXPECT_TRUE(e->paste_hitspark_button->isEnabled());
  const Dictionary copied = e->get_custom_hitspark_config();
  ASSERT_NO_FATAL_FAILURE(pick_sprite("elec"));
  ASSERT_NO_FATAL_FAILURE(click_toggle(e->flip_when_facing_left()));
  ASSERT_NO_FATAL_FAILURE(scroll_to(e->swap_hitspark_particles_button));
  click(e->swap_hitspark_particles_button);
  ASSERT_NO_FATAL_FAILURE(click_tab(e->tabs(), HitsparkEditor::PRESET_TAB));
  EXPECT_FALSE(e->get_custom_hitspark_config() == copied);
  ASSERT_NO_FATAL_FAILURE(click_tab(e->tabs(), HitsparkEditor::CUSTOM_TAB));
  ASSERT_NO_FATAL_FAILURE(scroll_to(e->paste_hitspark_button));
  click(e->paste_hitspark_button);
  EXPECT_TRUE(e->get_custom_hitspark_config() == copied);
  EXPECT_EQ(e->current_hitspark_particle_slot, 0);
  EXPECT_EQ(e->slot_tabs()->currentIndex(), 0);
  EXPECT_EQ(e->sprite_option()->currentText(), "(none)");
  EXPECT_FALSE(e->flip_when_facing_left()->isChecked());
  EXPECT_EQ(amount()->get_data(), 9.0);  // slot 1 as copied
  EXPECT_EQ(e->tabs()->currentIndex(), HitsparkEditor::CUSTOM_TAB);
  EXPECT_EQ(e->selected_hitspark, "custom");
}

TEST_P(CustomSparkEditorTest, LoadsOfUnusualRecordsShowWhatTheCheckKeeps) {
  ASSERT_NO_FATAL_FAILURE(open_screen());
  HitsparkEditor* e = editor();
  const Dictionary in_front_only{{"amount", 3}};
  struct Case {
    const char* what;
    Dictionary style;
    int tab;
    const char* selected;
    const char* sprite_label;
    double slot_amount;  // -1: the slot is empty (the form shows the defaults)
    bool shown;
  };
  const Case cases[] = {
      {"no second slot",
       Dictionary{{"hitspark", "custom"},
                  {"custom_hitspark",
                   Dictionary{{"sprite", "bash2"}, {"show_particles", true}, {"particles", in_front_only}}}},
       HitsparkEditor::CUSTOM_TAB, "custom", "bash2", 3.0, true},
      {"a sprite outside the sets",
       Dictionary{{"hitspark", "custom"}, {"custom_hitspark", Dictionary{{"sprite", "coins"}}}},
       HitsparkEditor::CUSTOM_TAB, "custom", "(none)", -1.0, false},
      {"a slot that is no dictionary",
       Dictionary{{"hitspark", " fire "},
                  {"custom_hitspark", Dictionary{{"particles", 5}, {"show_particles", true}}}},
       HitsparkEditor::PRESET_TAB, "bash", "(none)", -1.0, true},
      {"a preset", Dictionary{{"hitspark", "petals"}}, HitsparkEditor::PRESET_TAB, "petals", "(none)", -1.0,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A slot of another style held keys this one lacks; they must not show through.
    ASSERT_TRUE(screen()->load_style_variant(Variant(
        Dictionary{{"hitspark", "custom"},
                   {"custom_hitspark", Dictionary{{"particles", Dictionary{{"amount", 20}, {"spread", 10.0}}},
                                                  {"particles_2", Dictionary{{"amount", 30}}}}}})));
    ASSERT_TRUE(screen()->load_style_variant(Variant(c.style)));
    EXPECT_FALSE(screen()->style_modified_since_load);
    EXPECT_EQ(e->tabs()->currentIndex(), c.tab);
    EXPECT_EQ(e->selected_hitspark, c.selected);
    EXPECT_EQ(e->sprite_option()->currentText(), c.sprite_label);
    EXPECT_EQ(e->slot_tabs()->currentIndex(), 0);
    EXPECT_EQ(amount_of(e->custom_hitspark_particles[0]), c.slot_amount);
    EXPECT_FALSE(e->custom_hitspark_particles[1].has_value());
    EXPECT_EQ(e->show_particles()->isChecked(), c.shown);
    const double spread_default = sim::default_particle_settings().number("spread");
    EXPECT_EQ(e->form()->findChild<SettingsSlider*>("Direction Spread")->get_data(), spread_default);
    const sim::StyleRecord out = screen()->get_style_data();
    EXPECT_EQ(out.hitspark, c.selected);
    EXPECT_EQ(out.custom_hitspark->sprite, std::string(c.sprite_label) == "(none)" ? "" : c.sprite_label);
    // An empty second slot shows the spark defaults: a burst, in front of the sprite.
    if (c.tab == HitsparkEditor::PRESET_TAB) {
      ASSERT_NO_FATAL_FAILURE(open_custom_tab());
    }
    ASSERT_NO_FATAL_FAILURE(click_tab(e->slot_tabs(), 1));
    EXPECT_EQ(e->form()->findChild<SettingsSlider*>("Explosiveness")->get_data(), 1.0);
    EXPECT_TRUE(e->form()->findChild<QCheckBox*>("InFront")->isChecked());
    EXPECT_EQ(amount()->get_data(), sim::default_particle_settings().number("amount"));
  }

  // A load while slot 2 is shown puts the loaded slot 1 in the form, and the form's slot 2 nowhere.
  ASSERT_EQ(e->slot_tabs()->currentIndex(), 1);
  ASSERT_TRUE(screen()->load_style_variant(Variant(cases[0].style)));
  EXPECT_EQ(e->current_hitspark_particle_slot, 0);
  EXPECT_EQ(amount()->get_data(), 3.0);
  EXPECT_FALSE(e->custom_hitspark_particles[1].has_value());

  // Back to the presets after custom work: the record names "bash" and keeps the custom design.
  ASSERT_NO_FATAL_FAILURE(pick_sprite("hearts"));
  ASSERT_NO_FATAL_FAILURE(click_tab(e->tabs(), HitsparkEditor::PRESET_TAB));
  const sim::StyleRecord out = screen()->get_style_data();
  EXPECT_EQ(out.hitspark, "bash");
  ASSERT_TRUE(out.custom_hitspark.has_value());
  EXPECT_EQ(out.custom_hitspark->sprite, "hearts");
  EXPECT_EQ(out.custom_hitspark->particles->number("amount"), 3.0);
  ASSERT_NO_FATAL_FAILURE(scroll_to(e->preset_button("elec")));
  click(e->preset_button("elec"));
  EXPECT_EQ(e->selected_hitspark, "elec");
  physics_steps(2);
  ASSERT_NE(e->display()->spark(), nullptr);
  EXPECT_EQ(e->display()->spark()->sprite(), "elec");
}

// The chosen preset is the one button shown pressed: after a click, a second click on it, the custom
// page, the presets page again and a load.
TEST_P(CustomSparkEditorTest, TheChosenPresetStandsPressed) {
  ASSERT_NO_FATAL_FAILURE(open_screen());
  HitsparkEditor* e = editor();
  const auto expect_pressed = [&](const std::string& chosen, const char* step) {
    for (QPushButton* b : e->findChildren<QPushButton*>("HitsparkPresetButton"))
      EXPECT_EQ(b->isChecked(), b->text().toStdString() == chosen) << step << ": " << b->text().toStdString();
  };
  expect_pressed("bash", "fresh");
  ASSERT_NO_FATAL_FAILURE(scroll_to(e->preset_button("fire")));
  click(e->preset_button("fire"));
  expect_pressed("fire", "clicked");
  click(e->preset_button("fire"));
  expect_pressed("fire", "clicked again");
  EXPECT_EQ(e->selected_hitspark, "fire");
  ASSERT_NO_FATAL_FAILURE(open_custom_tab());
  expect_pressed("", "custom page");
  ASSERT_NO_FATAL_FAILURE(click_tab(e->tabs(), HitsparkEditor::PRESET_TAB));
  expect_pressed("bash", "presets page");
  sim::StyleRecord record;
  record.hitspark = "coins";
  screen()->load_style(record);
  expect_pressed("coins", "loaded");
}

// Each of the editor's lists, wherever the wheel leaves it in the editor, opens its items inside the window,
// and its last item takes the pointer's click. The window is drawn scaled, so the screen a list would
// otherwise keep to is larger than the window: lists ran off its bottom edge.
TEST_P(CustomSparkEditorTest, EveryListOpensInsideTheWindow) {
  ASSERT_NO_FATAL_FAILURE(open_screen());
  ASSERT_NO_FATAL_FAILURE(open_custom_tab());
  HitsparkEditor* e = editor();
  const QRectF window = main_->window()->graphicsProxyWidget()->sceneBoundingRect();
  std::vector<QComboBox*> lists{e->sprite_option()};
  for (const char* name : {"Shape", "FlipShape"}) {
    auto* list = e->form()->findChild<QComboBox*>(name);
    ASSERT_NE(list, nullptr) << name;
    lists.push_back(list);
  }
  for (QComboBox* list : lists) {
    const std::string name = list->objectName().toStdString();
    ASSERT_NO_FATAL_FAILURE(scroll_to(list)) << name;
    click(list);
    settle();
    QAbstractItemView* items = list->view();
    ASSERT_TRUE(items->isVisible()) << name;
    const QGraphicsProxyWidget* popup = items->window()->graphicsProxyWidget();
    ASSERT_NE(popup, nullptr) << name;
    const QRectF shown = popup->sceneBoundingRect();
    EXPECT_TRUE(window.contains(shown)) << name << " opens at " << shown.top() << ".." << shown.bottom()
                                        << " in a window of height " << window.height();
    const int last = list->count() - 1;
    items->scrollTo(items->model()->index(last, 0));  // the wheel over the items, for long lists
    settle();
    const QRect item = items->visualRect(items->model()->index(last, 0));
    ASSERT_TRUE(items->viewport()->rect().contains(item.center())) << name;
    click(items->viewport(), QRectF(item).center());
    settle();
    EXPECT_FALSE(items->isVisible()) << name;
    EXPECT_EQ(list->currentIndex(), last) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, CustomSparkEditorTest, ::testing::ValuesIn(WINDOW_SIZES), window_size_name);

}  // namespace
}  // namespace app::test
