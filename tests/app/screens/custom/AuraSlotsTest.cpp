// The aura slots and their preview on the customization screen, in the game's own window at both
// sizes, worked with a real pointer: an aura put on a limb with a trigger shows on both figures and
// follows a slider; copy, paste and swap move slots; sync copies only what an edit touched; the slots
// go into the style file as its check reads them and come back from it; expand, collapse and flat view
// reach the slots' sections; nothing of the aura editor overlaps or is cut off; the wheel over an
// unfocused control scrolls the editor and changes nothing, over a focused one it changes the value;
// a style saved with a triggered aura on a limb is worn in a match on the limb the preview showed.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTabBar>
#include <QTabWidget>

#include <filesystem>
#include <string>
#include <vector>

#include "app/ScaledWindowFixture.h"
#include "app/screens/custom/CustomizationScreen.h"
#include "app/screens/custom/ParticleSettingsForm.h"
#include "app/screens/custom/aura/AuraPreview.h"
#include "app/screens/custom/aura/AuraSlots.h"
#include "app/screens/menus/MainMenu.h"
#include "app/screens/menus/MenuLayer.h"
#include "app/view/MatchView.h"
#include "app/view/Skeleton.h"
#include "app/widgets/CollapsibleSection.h"
#include "app/widgets/SettingsSlider.h"
#include "engine/Json.h"
#include "sim/style/ParticleSettings.h"
#include "sim/style/StyleFiles.h"

namespace app::test {
namespace {

namespace fs = std::filesystem;

QString shown_text(const QWidget* w) {
  if (auto* b = qobject_cast<const QAbstractButton*>(w)) return b->text();
  if (auto* l = qobject_cast<const QLabel*>(w)) return l->wordWrap() ? QString() : l->text();
  return {};
}

// Every visible control shows its whole text, lies on the screen, and no two overlap.
void expect_readable(const std::vector<QWidget*>& controls, const QWidget* screen) {
  std::vector<std::pair<QWidget*, QRect>> placed;
  for (QWidget* w : controls) {
    ASSERT_NE(w, nullptr);
    if (!w->isVisible()) continue;
    const QString text = shown_text(w);
    const QRect r(w->mapTo(screen, QPoint(0, 0)), w->size());
    const int room = qobject_cast<QCheckBox*>(w) ? w->width() - 16
                     : qobject_cast<QPushButton*>(w) ? w->width() - 8
                                                      : w->contentsRect().width();
    EXPECT_LE(w->fontMetrics().horizontalAdvance(text), room) << "cut off: " << text.toStdString();
    EXPECT_GE(w->height(), w->fontMetrics().height()) << "too low: " << w->objectName().toStdString();
    EXPECT_TRUE(screen->rect().contains(r)) << "off the screen: " << w->objectName().toStdString();
    for (const auto& [other, o] : placed)
      EXPECT_FALSE(r.intersects(o)) << w->objectName().toStdString() << " overlaps "
                                    << other->objectName().toStdString();
    placed.emplace_back(w, r);
  }
}

sim::ParticleSettings settings_with(std::initializer_list<std::pair<const char*, engine::Variant>> keys) {
  sim::ParticleSettings s = sim::default_particle_settings();
  for (const auto& [key, value] : keys) s.values.set(key, value);
  return *sim::sanitize_particle_settings(engine::Variant(s.values));
}

class AuraSlotsTest : public ScaledWindowFixture {
 protected:
  fs::path styles() const { return global_->data_dir() / "custom"; }
  CustomizationScreen* screen() const { return main_->customization_screen(); }
  AuraSlots* slots() const { return screen()->aura_slots(); }
  AuraPreview* preview() const { return screen()->aura_preview(); }
  ParticleSettingsForm* form() const { return slots()->form(); }
  template <class T = QWidget>
  T* find(const char* name) const {
    T* w = screen()->findChild<T*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  // Scrolls the editor to a control, as the player's wheel would, and lets the frame run.
  void reach(QWidget* w) {
    ASSERT_NE(w, nullptr);
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget()) {
      if (auto* scroll = qobject_cast<QScrollArea*>(p)) {
        scroll->ensureWidgetVisible(w, 4, 4);
        break;
      }
    }
    QCoreApplication::processEvents();
  }
  void click(QWidget* w) {
    ASSERT_NO_FATAL_FAILURE(reach(w));
    ASSERT_TRUE(w->isVisible()) << w->objectName().toStdString();
    mouse_->click_at(w, QPointF(w->width() / 2.0, w->height() / 2.0));
  }
  void click_toggle(QCheckBox* box) {
    ASSERT_NO_FATAL_FAILURE(reach(box));
    ASSERT_TRUE(box->isVisible()) << box->objectName().toStdString();
    mouse_->click_at(box, QPointF(7, box->height() / 2.0));
  }
  void click_tab(int slot) {
    QTabBar* tabs = slots()->slot_tabs();
    ASSERT_NO_FATAL_FAILURE(reach(tabs));
    mouse_->click_at(tabs, QPointF(tabs->tabRect(slot).center()));
  }
  // A click gives a list focus (and opens it); Escape closes it again, the focus kept.
  void focus_list(QComboBox* list) {
    ASSERT_NO_FATAL_FAILURE(click(list));
    ASSERT_TRUE(list->view()->isVisible()) << "the click opened no list";
    QTest::keyClick(list->view(), Qt::Key_Escape);
    QCoreApplication::processEvents();
    ASSERT_FALSE(list->view()->isVisible());
    ASSERT_TRUE(list->hasFocus()) << list->objectName().toStdString();
  }
  // The wheel over a focused list moves its selection, one item a notch.
  void pick(const char* list_name, const QString& item) {
    auto* list = form()->findChild<QComboBox*>(list_name);
    ASSERT_NE(list, nullptr);
    ASSERT_NO_FATAL_FAILURE(focus_list(list));
    const int target = list->findText(item);
    ASSERT_GE(target, 0);
    mouse_->move_to(list, QPointF(list->width() / 2.0, list->height() / 2.0));
    for (int guard = 0; guard < 20 && list->currentIndex() != target; ++guard)
      mouse_->wheel(list->currentIndex() < target ? -1 : 1);
    ASSERT_EQ(list->currentText(), item);
  }
  // A click on a slider's track, right of the handle: one page up.
  double page_up(const char* slider_name) {
    auto* slider = form()->findChild<SettingsSlider*>(slider_name);
    EXPECT_NE(slider, nullptr);
    if (!slider) return 0.0;
    reach(slider->handle());
    QSlider* handle = slider->handle();
    mouse_->click_at(handle, QPointF(handle->width() - 3, handle->height() / 2.0));
    return slider->get_data();
  }
  QScrollArea* scroll_of(QWidget* w) const {
    for (QWidget* p = w ? w->parentWidget() : nullptr; p; p = p->parentWidget())
      if (auto* scroll = qobject_cast<QScrollArea*>(p)) return scroll;
    return nullptr;
  }
  // Stands a control half-way down the editor's view, so the wheel has room to scroll either way.
  void centre(QWidget* w) {
    QScrollArea* scroll = scroll_of(w);
    ASSERT_NE(scroll, nullptr);
    const int y = w->mapTo(scroll->widget(), QPoint(0, 0)).y();
    scroll->verticalScrollBar()->setValue(y + w->height() / 2 - scroll->viewport()->height() / 2);
    QCoreApplication::processEvents();
    ASSERT_TRUE(w->isVisible()) << w->objectName().toStdString();
  }
  void open_screen() {
    click(main_->menus()->main_menu()->customize_button());
    ASSERT_TRUE(screen()->isVisible());
    click(find("ExpandAllButton"));
  }
  // Frames of the screen's own clock: the queued rebuild, the swing, the particles' ticks.
  void screen_frames(int n) {
    for (int i = 0; i < n; ++i) QTest::qWait(17);
  }
  std::vector<const AuraPreview::Particle*> particles_of(std::size_t figure) const {
    std::vector<const AuraPreview::Particle*> out;
    for (const AuraPreview::Particle& p : preview()->custom_particles())
      if (p.figure == figure) out.push_back(&p);
    return out;
  }
  QPushButton* row_button(const std::string& name) {
    QWidget* row = find<QWidget>("StyleListContainer")->findChild<QWidget*>(QString::fromStdString(name));
    return row ? row->findChild<QPushButton*>("StyleRowButton") : nullptr;
  }
};

TEST_P(AuraSlotsTest, AnAuraOnALimbWithATriggerShowsOnBothFiguresAndFollowsASlider) {
  open_screen();
  QWidget* stage = find("PreviewStage");
  const QImage bare = stage->grab().toImage();
  EXPECT_TRUE(preview()->custom_particles().empty());

  click(slots()->show_aura());
  pick("AttachLimb", "RightHand");
  click_toggle(form()->findChild<QCheckBox*>("DynamicTriggers"));
  click_toggle(form()->findChild<QCheckBox*>("TriggerLowHealth"));
  EXPECT_TRUE(screen()->style_modified_since_load);
  screen_frames(3);

  // One emitter a figure, on the hand the figure shows on its side of the screen: the swinging figure
  // is mirrored, and keeping to the same side puts the aura on its other hand.
  ASSERT_EQ(particles_of(0).size(), 1u);
  ASSERT_EQ(particles_of(1).size(), 1u);
  EXPECT_EQ(particles_of(0)[0]->limb, "LeftHand");
  EXPECT_EQ(particles_of(1)[0]->limb, "RightHand");
  const Skeleton still = screen()->static_sprite()->portrait.posed_skeleton();
  const engine::Vector2 hand = still.local(Skeleton::RIGHT_HAND);
  const QPointF expected = preview()->figure_to_stage(1).map(QPointF(hand.x, hand.y));
  const QPointF at = preview()->emitter_stage_position(*particles_of(1)[0]);
  EXPECT_NEAR(at.x(), expected.x(), 0.01);
  EXPECT_NEAR(at.y(), expected.y(), 0.01);
  EXPECT_GT(preview()->live_particles(), 0);
  EXPECT_NE(stage->grab().toImage(), bare);  // painted

  const engine::Dictionary stored = *slots()->aura_settings_cache[0];
  EXPECT_EQ(stored.get("attach_limb"), engine::Variant("RightHand"));
  EXPECT_EQ(stored.get("trigger_low_health"), engine::Variant(true));

  const double before = form()->findChild<SettingsSlider*>("Start Scale")->get_data();
  const double after = page_up("Start Scale");
  ASSERT_NE(after, before);
  screen_frames(2);
  ASSERT_EQ(particles_of(1).size(), 1u);
  EXPECT_DOUBLE_EQ(particles_of(1)[0]->emitter->start_scale, after);
  EXPECT_DOUBLE_EQ(particles_of(0)[0]->emitter->start_scale, after);

  // A drag's many reports rebuild once, at the end of the frame, not inside the form's handler.
  const AuraPreview::Particle* shown = particles_of(1)[0];
  auto* amount = form()->findChild<SettingsSlider*>("Particle Amount");
  amount->set_value(3);
  amount->set_value(4);
  EXPECT_TRUE(preview()->rebuild_queued());
  EXPECT_EQ(particles_of(1)[0], shown);
  screen_frames(2);
  EXPECT_FALSE(preview()->rebuild_queued());
  EXPECT_DOUBLE_EQ(particles_of(1)[0]->emitter->total_amount, 4.0);

  // Another character wears the same aura at once, on its own hand.
  click(screen()->character_button(2));
  ASSERT_EQ(particles_of(1).size(), 1u);
  EXPECT_EQ(particles_of(1)[0]->limb, "RightHand");

  // Hiding the slot takes the aura off both figures.
  click(slots()->show_aura());
  screen_frames(2);
  EXPECT_TRUE(preview()->custom_particles().empty());
}

TEST_P(AuraSlotsTest, CopyPasteAndSwapMoveWholeSlots) {
  open_screen();
  EXPECT_FALSE(slots()->paste_button()->isEnabled());  // nothing copied yet
  pick("AttachLimb", "Head");
  const double scale = page_up("Start Scale");
  click(slots()->copy_button());
  ASSERT_TRUE(slots()->paste_button()->isEnabled());

  click_tab(2);
  EXPECT_EQ(slots()->current_aura_slot, 2);
  EXPECT_FALSE(slots()->show_aura()->isChecked());
  EXPECT_FALSE(slots()->aura_settings_cache[2].has_value());  // never stored
  click(slots()->paste_button());
  EXPECT_TRUE(slots()->aura_show[2]);  // a paste shows the slot
  EXPECT_TRUE(slots()->show_aura()->isChecked());
  EXPECT_EQ(form()->findChild<QComboBox*>("AttachLimb")->currentText(), "Head");
  EXPECT_DOUBLE_EQ(form()->findChild<SettingsSlider*>("Start Scale")->get_data(), scale);
  ASSERT_TRUE(slots()->aura_settings_cache[2].has_value());
  EXPECT_EQ(*slots()->aura_settings_cache[2], *slots()->aura_settings_cache[0]);
  // A deep copy: editing the pasted slot leaves the first one alone.
  pick("AttachLimb", "Feet");
  EXPECT_EQ(slots()->aura_settings_cache[0]->get("attach_limb"), engine::Variant("Head"));
  EXPECT_EQ(slots()->aura_settings_cache[2]->get("attach_limb"), engine::Variant("Feet"));

  // The swap menu of slot 2 offers slots 1 and 3; swapping with 3 keeps slot 2 current.
  click_tab(1);
  SlotSwapMenu* swap = slots()->swap_menu();
  click(swap->button());
  ASSERT_TRUE(swap->is_open());
  EXPECT_NE(swap->item(0), nullptr);
  EXPECT_EQ(swap->item(1), nullptr);
  ASSERT_NE(swap->item(2), nullptr);
  EXPECT_EQ(swap->item(0)->text(), "Aura 1");
  EXPECT_EQ(swap->item(2)->text(), "Aura 3");
  expect_readable({swap->item(0), swap->item(2)}, screen());
  const engine::Dictionary third = *slots()->aura_settings_cache[2];
  click(swap->item(2));
  EXPECT_FALSE(swap->is_open());
  EXPECT_EQ(slots()->current_aura_slot, 1);
  EXPECT_TRUE(slots()->aura_show[1]);
  EXPECT_EQ(*slots()->aura_settings_cache[1], third);
  EXPECT_FALSE(slots()->aura_show[2]);
  EXPECT_EQ(form()->findChild<QComboBox*>("AttachLimb")->currentText(), "Feet");  // the form shows it
  EXPECT_TRUE(screen()->style_modified_since_load);
}

TEST_P(AuraSlotsTest, SyncCopiesOnlyWhatAnEditTouched) {
  open_screen();
  click_toggle(slots()->sync());
  ASSERT_TRUE(slots()->sync()->isChecked());
  // The first store of a slot that held nothing copies nothing.
  pick("AttachLimb", "Head");
  ASSERT_TRUE(slots()->aura_settings_cache[0].has_value());
  EXPECT_FALSE(slots()->aura_settings_cache[1].has_value());
  EXPECT_FALSE(slots()->aura_settings_cache[2].has_value());
  // The next edit gives the empty slots the whole of slot 1.
  const double scale = page_up("Start Scale");
  ASSERT_TRUE(slots()->aura_settings_cache[1].has_value());
  EXPECT_EQ(*slots()->aura_settings_cache[1], *slots()->aura_settings_cache[0]);
  EXPECT_EQ(*slots()->aura_settings_cache[2], *slots()->aura_settings_cache[0]);

  // Slot 2 gets a limb of its own while sync is off.
  click_toggle(slots()->sync());
  click_tab(1);
  pick("AttachLimb", "LeftFoot");
  click_tab(0);
  click_toggle(slots()->sync());
  ASSERT_TRUE(slots()->sync()->isChecked());
  // An edit of slot 1 reaches slot 2 with that key only: its own limb stays.
  page_up("Particle Amount");
  const engine::Variant amount = slots()->aura_settings_cache[0]->get("amount");
  EXPECT_EQ(slots()->aura_settings_cache[1]->get("amount"), amount);
  EXPECT_EQ(slots()->aura_settings_cache[2]->get("amount"), amount);
  EXPECT_EQ(slots()->aura_settings_cache[1]->get("attach_limb"), engine::Variant("LeftFoot"));
  EXPECT_DOUBLE_EQ(slots()->aura_settings_cache[1]->get("start_scale").as_real(), scale);

  // Showing slot 1 shows the others; hiding it hides them.
  click(slots()->show_aura());
  EXPECT_EQ(slots()->aura_show, (std::array<bool, 3>{true, true, true}));
  click(slots()->show_aura());
  EXPECT_EQ(slots()->aura_show, (std::array<bool, 3>{false, false, false}));

  // Without sync an edit stays in its slot.
  click_toggle(slots()->sync());
  pick("AttachLimb", "Eyes");
  EXPECT_EQ(slots()->aura_settings_cache[1]->get("attach_limb"), engine::Variant("LeftFoot"));
  EXPECT_EQ(slots()->aura_settings_cache[2]->get("attach_limb"), engine::Variant("Head"));
}

TEST_P(AuraSlotsTest, SavedAurasComeBackFromTheStyleFile) {
  sim::StyleRecord other;
  other.style_name = "other";
  ASSERT_TRUE(sim::save_style(other, styles()));
  open_screen();
  click(slots()->show_aura());
  pick("AttachLimb", "Hands");
  click_toggle(form()->findChild<QCheckBox*>("DynamicTriggers"));
  page_up("Start Scale");
  click_tab(2);
  pick("AttachLimb", "Head");  // stored, but hidden
  auto* name = find<QLineEdit>("StyleName");
  ASSERT_NO_FATAL_FAILURE(reach(name));
  mouse_->click_at(name, QPointF(name->width() / 2.0, name->height() / 2.0));
  QTest::keyClicks(name, "glow");
  click(find("SaveButton"));
  const sim::StyleResult saved = sim::load_style_file(styles() / "glow.style");
  ASSERT_TRUE(saved) << saved.error();
  // The file holds exactly what the editor would write again: the check changed nothing.
  EXPECT_EQ(*saved, screen()->get_style_data());
  ASSERT_TRUE(saved->auras.has_value());
  ASSERT_EQ(saved->auras->size(), 3u);
  EXPECT_TRUE((*saved->auras)[0].show);
  EXPECT_EQ((*saved->auras)[0].settings->text("attach_limb"), "Hands");
  EXPECT_TRUE((*saved->auras)[0].settings->flag("dynamic_triggers"));
  EXPECT_FALSE((*saved->auras)[1].settings.has_value());  // never filled
  EXPECT_FALSE((*saved->auras)[2].show);
  EXPECT_EQ((*saved->auras)[2].settings->text("attach_limb"), "Head");
  // The older readers' copies of the first two slots.
  EXPECT_TRUE(saved->show_aura);
  EXPECT_EQ(saved->aura_settings, (*saved->auras)[0].settings);
  EXPECT_FALSE(saved->aura_settings_2.has_value());

  // Another style loaded over it, then this one again from the list.
  click(find("ManageStylesButton"));
  click(row_button("other"));
  EXPECT_EQ(slots()->aura_show, (std::array<bool, 3>{false, false, false}));
  EXPECT_EQ(form()->findChild<QComboBox*>("AttachLimb")->currentText(), "(none)");  // the defaults
  click(row_button("glow"));
  EXPECT_EQ(slots()->current_aura_slot, 0);
  EXPECT_EQ(slots()->slot_tabs()->currentIndex(), 0);
  EXPECT_TRUE(slots()->show_aura()->isChecked());
  EXPECT_EQ(form()->findChild<QComboBox*>("AttachLimb")->currentText(), "Hands");
  EXPECT_FALSE(screen()->style_modified_since_load);
  screen_frames(2);
  EXPECT_EQ(preview()->custom_particles().size(), 4u);  // a pair on each figure
  EXPECT_EQ(screen()->get_style_data(), *saved);
}

TEST_P(AuraSlotsTest, LoadingFillsTheSlotsFromEitherFormOfTheRecord) {
  open_screen();
  const sim::ParticleSettings head = settings_with({{"attach_limb", "Head"}});
  const sim::ParticleSettings feet = settings_with({{"attach_limb", "Feet"}});
  struct Case {
    const char* name;
    sim::StyleRecord record;
    std::array<bool, 3> show;
    std::array<const char*, 3> limbs;  // nullptr: the slot holds none
  };
  std::vector<Case> cases;
  {
    sim::StyleRecord r;
    r.auras = std::vector<sim::AuraSlot>{{true, head}, {false, feet}, {true, head}, {true, feet}, {true, feet}};
    cases.push_back({"five slots: the first three", r, {true, false, true}, {"Head", "Feet", "Head"}});
  }
  {
    sim::StyleRecord r;
    r.show_aura = true;
    r.aura_settings = feet;
    cases.push_back({"only the older keys", r, {true, false, false}, {"Feet", nullptr, nullptr}});
  }
  {
    sim::StyleRecord r;
    r.auras = std::vector<sim::AuraSlot>{{true, std::nullopt}, {true, head}};
    r.show_aura = true;
    r.aura_settings = feet;  // "auras" wins over the older keys
    cases.push_back({"slot 1 holds nothing", r, {true, true, false}, {nullptr, "Head", nullptr}});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Whatever the form showed before, an empty slot 1 shows the defaults.
    pick("AttachLimb", "RightFoot");
    screen()->load_style(c.record);
    EXPECT_EQ(slots()->aura_show, c.show);
    for (std::size_t i = 0; i < 3; ++i) {
      if (!c.limbs[i]) {
        EXPECT_FALSE(slots()->aura_settings_cache[i].has_value()) << i;
        continue;
      }
      ASSERT_TRUE(slots()->aura_settings_cache[i].has_value()) << i;
      EXPECT_EQ(slots()->aura_settings_cache[i]->get("attach_limb"), engine::Variant(c.limbs[i])) << i;
    }
    EXPECT_EQ(form()->findChild<QComboBox*>("AttachLimb")->currentText(),
              c.limbs[0] ? QString(c.limbs[0]) : QString("(none)"));
    EXPECT_FALSE(screen()->style_modified_since_load);
  }
}

TEST_P(AuraSlotsTest, EyesStandApartOnTheHeadAndSectionsReachTheSlots) {
  open_screen();
  click(slots()->show_aura());
  pick("AttachLimb", "Eyes");
  screen_frames(2);
  const std::vector<const AuraPreview::Particle*> still = particles_of(1);
  ASSERT_EQ(still.size(), 2u);
  const double spacing = form()->findChild<SettingsSlider*>("EyeSpacing")->get_data();
  EXPECT_EQ(still[0]->limb, "Head");
  EXPECT_EQ(still[1]->limb, "Head");
  EXPECT_DOUBLE_EQ(still[0]->emitter->default_x_offset, -spacing / 2.0);
  EXPECT_DOUBLE_EQ(still[1]->emitter->default_x_offset, spacing / 2.0);

  // Collapse all closes the aura section and the form's own sections inside it; flat view opens all.
  click(find("CollapseAllButton"));
  std::vector<CollapsibleSection*> inside;
  for (CollapsibleSection* s : screen()->_all_collapsible_sections())
    if (s->objectName() == "AuraSection" || form()->isAncestorOf(s)) inside.push_back(s);
  ASSERT_GE(inside.size(), 5u);  // the aura section, look, motion, position, triggers
  for (CollapsibleSection* s : inside) EXPECT_FALSE(s->is_expanded()) << s->objectName().toStdString();
  EXPECT_FALSE(form()->isVisible());
  click(find("FlatViewButton"));
  for (CollapsibleSection* s : inside) EXPECT_TRUE(s->flat_mode()) << s->objectName().toStdString();
  ASSERT_NO_FATAL_FAILURE(reach(form()->findChild<QComboBox*>("AttachLimb")));
  EXPECT_TRUE(form()->findChild<QComboBox*>("AttachLimb")->isVisible());
  click(find("FlatViewButton"));
  click(find("ExpandAllButton"));
  for (CollapsibleSection* s : inside) EXPECT_TRUE(s->is_expanded()) << s->objectName().toStdString();
}

TEST_P(AuraSlotsTest, TheAuraControlsFitAndOverlapNothing) {
  open_screen();
  ASSERT_NO_FATAL_FAILURE(reach(slots()->slot_tabs()));
  // The slot controls stand under the tabs: with the hit spark section above, reaching the tabs
  // alone leaves them under the bottom edge.
  ASSERT_NO_FATAL_FAILURE(reach(slots()->swap_menu()->button()));
  QTabBar* tabs = slots()->slot_tabs();
  for (int i = 0; i < tabs->count(); ++i)
    EXPECT_LE(tabs->fontMetrics().horizontalAdvance(tabs->tabText(i)), tabs->tabRect(i).width() - 4)
        << tabs->tabText(i).toStdString();
  EXPECT_TRUE(screen()->rect().contains(QRect(tabs->mapTo(screen(), QPoint(0, 0)), tabs->size())));
  expect_readable({slots()->show_aura(), slots()->sync(), slots()->copy_button(), slots()->paste_button(),
                   slots()->swap_menu()->button()},
                  screen());
  // The whole form fits the editor's column: no row runs off to the side, no caption word is cut, and
  // every toggle shows its whole text.
  auto* scroll = qobject_cast<QScrollArea*>(find("EditorContent")->parentWidget()->parentWidget());
  ASSERT_NE(scroll, nullptr);
  EXPECT_LE(find("EditorContent")->width(), scroll->viewport()->width());
  int sliders = 0;
  for (SettingsSlider* slider : form()->findChildren<SettingsSlider*>()) {
    if (!slider->isVisible()) continue;
    ++sliders;
    QLabel* label = slider->label();
    for (const QString& word : label->text().split(' ', Qt::SkipEmptyParts))
      EXPECT_LE(label->fontMetrics().horizontalAdvance(word), label->contentsRect().width())
          << "cut off: " << label->text().toStdString();
    EXPECT_LE(slider->reset_button()->mapTo(scroll->viewport(), QPoint(slider->reset_button()->width(), 0)).x(),
              scroll->viewport()->width())
        << slider->objectName().toStdString();
  }
  EXPECT_GT(sliders, 40);
  for (QCheckBox* box : form()->findChildren<QCheckBox*>()) {
    if (!box->isVisible()) continue;
    EXPECT_LE(box->fontMetrics().horizontalAdvance(box->text()) + 16, box->width())
        << "cut off: " << box->text().toStdString();
  }
  // The preview stays inside its column, clear of the editor.
  const QRect stage(find("PreviewStage")->mapTo(screen(), QPoint(0, 0)), find("PreviewStage")->size());
  const QRect panel(find("Panel")->mapTo(screen(), QPoint(0, 0)), find("Panel")->size());
  EXPECT_FALSE(stage.intersects(panel));
  EXPECT_TRUE(screen()->rect().contains(stage));
}

TEST_P(AuraSlotsTest, TheWheelOverAnUnfocusedControlScrollsTheEditorAndChangesNothing) {
  open_screen();
  click(slots()->show_aura());
  auto* color_tabs = find<QTabWidget>("ColorTabs");
  ASSERT_NE(color_tabs, nullptr);
  QWidget* controls[] = {
      form()->findChild<QComboBox*>("Shape"),
      form()->findChild<QComboBox*>("FlipShape"),
      form()->findChild<QComboBox*>("EmissionShape"),
      form()->findChild<QComboBox*>("AttachLimb"),
      form()->findChild<SettingsSlider*>("Particle Amount")->handle(),
      form()->findChild<SettingsSlider*>("DirectionX")->handle(),
      form()->findChild<SettingsSlider*>("Y Offset")->handle(),
      slots()->slot_tabs(),
      color_tabs->tabBar(),
  };
  const engine::Dictionary settings = form()->get_settings();
  const auto cache = slots()->aura_settings_cache;
  const int slot = slots()->current_aura_slot;
  const int color_tab = color_tabs->currentIndex();
  for (QWidget* control : controls) {
    ASSERT_NE(control, nullptr);
    SCOPED_TRACE((control->parentWidget()->objectName() + "/" + control->objectName()).toStdString());
    ASSERT_NO_FATAL_FAILURE(centre(control));
    QScrollBar* bar = scroll_of(control)->verticalScrollBar();
    EXPECT_FALSE(control->hasFocus());
    // Down and back up (up first at the end): each notch scrolls the editor, the pointer on the control.
    const bool at_end = bar->value() == bar->maximum();
    QWidget* viewport = scroll_of(control)->viewport();
    for (int notch : {at_end ? 1 : -1, at_end ? -1 : 1}) {
      const QPointF middle(control->width() / 2.0, control->height() / 2.0);
      // A control at the top of the editor is scrolled out of view by the first notch.
      if (notch != (at_end ? 1 : -1) &&
          !viewport->rect().contains(control->mapTo(viewport, middle).toPoint()))
        break;
      const int at = bar->value();
      mouse_->move_to(control, middle);
      mouse_->wheel(notch);
      EXPECT_NE(bar->value(), at) << "the editor did not scroll";
      const bool down = bar->value() > at;
      EXPECT_EQ(down, notch < 0);
    }
    EXPECT_FALSE(control->hasFocus()) << "the wheel gave focus";
  }
  EXPECT_EQ(form()->get_settings(), settings);
  EXPECT_EQ(slots()->aura_settings_cache, cache);
  EXPECT_EQ(slots()->current_aura_slot, slot);
  EXPECT_EQ(color_tabs->currentIndex(), color_tab);
}

TEST_P(AuraSlotsTest, TheWheelOverAFocusedControlChangesItsValueAndNotTheScroll) {
  open_screen();
  click(slots()->show_aura());
  // A list focused by a click: one item a notch, reported as a choice.
  auto* shape = form()->findChild<QComboBox*>("Shape");
  ASSERT_NE(shape, nullptr);
  ASSERT_NO_FATAL_FAILURE(centre(shape));
  ASSERT_NO_FATAL_FAILURE(focus_list(shape));
  QScrollBar* bar = scroll_of(shape)->verticalScrollBar();
  const int at = bar->value();
  const int index = shape->currentIndex();
  ASSERT_LT(index + 1, shape->count());
  mouse_->move_to(shape, QPointF(shape->width() / 2.0, shape->height() / 2.0));
  mouse_->wheel(-1);
  EXPECT_EQ(shape->currentIndex(), index + 1);
  EXPECT_EQ(bar->value(), at);
  EXPECT_EQ(form()->get_settings().get("shape"), engine::Variant(shape->currentText().toStdString()));
  EXPECT_EQ(slots()->aura_settings_cache[0]->get("shape"),
            engine::Variant(shape->currentText().toStdString()));

  // A slider focused by a click on its track: the wheel moves it, and another control still scrolls.
  auto* amount = form()->findChild<SettingsSlider*>("Particle Amount");
  ASSERT_NO_FATAL_FAILURE(centre(amount->handle()));
  QSlider* handle = amount->handle();
  mouse_->click_at(handle, QPointF(3, handle->height() / 2.0));  // one page down, to have room above
  ASSERT_TRUE(handle->hasFocus());
  EXPECT_FALSE(shape->hasFocus());
  const double value = amount->get_data();
  const int held = bar->value();
  mouse_->move_to(handle, QPointF(handle->width() / 2.0, handle->height() / 2.0));
  mouse_->wheel(1);
  EXPECT_GT(amount->get_data(), value);
  EXPECT_EQ(bar->value(), held);
  const engine::Variant stored = form()->get_settings().get("amount");
  ASSERT_TRUE(stored.is_int() || stored.is_real());
  EXPECT_DOUBLE_EQ(stored.is_int() ? static_cast<double>(stored.as_int()) : stored.as_real(),
                   amount->get_data());
  const engine::Dictionary settings = form()->get_settings();
  mouse_->move_to(shape, QPointF(shape->width() / 2.0, shape->height() / 2.0));
  mouse_->wheel(-1);
  EXPECT_GT(bar->value(), held) << "the wheel over the unfocused list did not scroll";
  EXPECT_EQ(form()->get_settings(), settings);
}

TEST_P(AuraSlotsTest, AStyleSavedWithAnAuraOnALimbWithATriggerIsWornInAMatchOnThatLimb) {
  open_screen();
  click(slots()->show_aura());
  pick("AttachLimb", "RightHand");
  click_toggle(form()->findChild<QCheckBox*>("DynamicTriggers"));
  click_toggle(form()->findChild<QCheckBox*>("TriggerHighHealth"));
  auto* name = find<QLineEdit>("StyleName");
  ASSERT_NO_FATAL_FAILURE(reach(name));
  mouse_->click_at(name, QPointF(name->width() / 2.0, name->height() / 2.0));
  QTest::keyClicks(name, "handglow");
  click(find("SaveButton"));
  screen_frames(2);
  // The preview: the figure facing right wears it on its right hand, the mirrored one on its left.
  ASSERT_EQ(particles_of(0).size(), 1u);
  ASSERT_EQ(particles_of(1).size(), 1u);
  EXPECT_EQ(particles_of(1)[0]->limb, "RightHand");
  EXPECT_EQ(particles_of(0)[0]->limb, "LeftHand");
  const sim::StyleResult saved = sim::load_style_file(styles() / "handglow.style");
  ASSERT_TRUE(saved) << saved.error();

  // Both fighters wear it; at full health the high-health trigger holds from the first tick.
  const std::string style = engine::to_json_text(sim::style_to_variant(*saved));
  ASSERT_NO_FATAL_FAILURE(
      open_match("Ninja", "Ninja", R"(, "selected_styles": {"1": )" + style + R"(, "2": )" + style + "}"));
  frames(3);
  MatchView* view = scene()->view();
  ASSERT_NE(view, nullptr);
  for (const std::int64_t side : {1, 2}) {
    SCOPED_TRACE(side);
    ASSERT_NE(view->game(), nullptr);
    const int facing = view->game()->get_player(side)->get_facing_int() < 0 ? -1 : 1;
    ASSERT_EQ(facing, side == 1 ? 1 : -1);
    ASSERT_EQ(view->auras(side).auras().size(), 1u);
    const aura::AuraEmitter& worn = view->auras(side).auras()[0];
    // Facing right the right hand, facing left (mirrored, as the preview's other figure) the left one.
    EXPECT_EQ(worn.resolved_limb, facing > 0 ? "RightHand" : "LeftHand");
    EXPECT_TRUE(worn.entry.settings->flag("trigger_high_health"));
    EXPECT_TRUE(worn.emitter->particles().emitting);
    EXPECT_GT(worn.emitter->live_particles(), 0);
    const std::optional<engine::Vector2> hand = view->limb_position(side, worn.resolved_limb);
    ASSERT_TRUE(hand.has_value());
    const engine::Vector2 feet = view->fighter_draw_position(side);
    const QPointF at =
        QTransform::fromTranslate(feet.x, feet.y).scale(facing, 1.0).map(worn.emitter->position);
    EXPECT_NEAR(at.x(), hand->x, 0.01);
    EXPECT_NEAR(at.y(), hand->y, 0.01);
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, AuraSlotsTest, ::testing::ValuesIn(WINDOW_SIZES), window_size_name);

}  // namespace
}  // namespace app::test
