/*
 * Shows the option pages behind a row of tabs and carries values both ways between controls and
 * the option library. A page gets a tab and a hidden scroll area when it arrives, an option gets a
 * panel, and maps keyed by their addresses find these again. User changes go out through
 * option_changed; show_value writes stored values back with signals blocked, so neither direction
 * sets off the other. Pages that need it are saved when left or when the window closes. The keys
 * point into the library, so drop_pages must empty the maps when its pages are cleared.
 */
#include "app/screens/mods/options/ModOptionsWindow.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "app/core/UIManager.h"
#include "app/widgets/DropDown.h"

namespace app {

using mods::options::Kind;
using mods::options::Option;
using mods::options::Page;

namespace {

constexpr int WIDTH = 400, HEIGHT = 280;

QString text_of(const std::string& s) { return QString::fromStdString(s); }

double number_of(const engine::Variant& v) {
  if (v.is_int()) return static_cast<double>(v.as_int());
  if (v.is_real()) return v.as_real();
  return 0;
}

// A number as the option keeps it: whole when rounded.
engine::Variant number_value(const Option& option, double v) {
  // Stored as an integer variant, not as a whole real: 2.6 becomes the integer 3.
  if (option.number.rounded) return static_cast<std::int64_t>(std::llround(v));
  return v;
}

// One position a step on a linear scale; an exponential one needs finer positions than its steps.
int slider_positions(const Option& option) {
  constexpr int EXP_POSITIONS = 1000;
  if (option.number.exp_edit) return EXP_POSITIONS;
  // A range of 0 to 10 in steps of 0.5 gives 20 positions. The lower bound of 1 matters because
  // the slider handler divides by this count.
  const double steps = (option.number.max_value - option.number.min_value) / option.number.step;
  return static_cast<int>(std::clamp<double>(std::llround(steps), 1, 1'000'000));
}

void register_control(QWidget* menu, QWidget* control) {
  if (UIManager* ui = UIManager::instance()) ui->register_menu(menu, {control});
}

}  // namespace

ModOptionsWindow::ModOptionsWindow(mods::options::ModOptions& library, QWidget* parent)
    : Window(parent), library_(library) {
  setObjectName("ModOptionsWindow");
  setFrameShape(QFrame::StyledPanel);
  // Opaque over the menus behind it, themed or not.
  setAutoFillBackground(true);
  resize(WIDTH, HEIGHT);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(6, 4, 6, 6);
  column->setSpacing(4);
  auto* title_row = new QHBoxLayout;
  auto* title = new QLabel("Mod Options", this);
  title->setObjectName("Title");
  title->setProperty("role", "title");
  title_row->addWidget(title, 1);
  auto* close = new QPushButton("Close", this);
  close->setObjectName("CloseButton");
  close->setFlat(true);
  close->setCursor(Qt::PointingHandCursor);
  connect(close, &QPushButton::clicked, this, [this] { _close_clicked(); });
  title_row->addWidget(close);
  column->addLayout(title_row);
  auto* tabs = new QWidget(this);
  tabs->setObjectName("Tabs");
  tabs_ = new QHBoxLayout(tabs);
  tabs_->setContentsMargins(0, 0, 0, 0);
  tabs_->setSpacing(2);
  tabs_->addStretch(1);
  column->addWidget(tabs);
  auto* container = new QWidget(this);
  container->setObjectName("MenuContainer");
  container_ = new QVBoxLayout(container);
  container_->setContentsMargins(0, 0, 0, 0);
  column->addWidget(container, 1);
  // Must exist before any page is added, because add_menu_from_node calls show_empty_note, which
  // uses it.
  empty_note_ = new QLabel(NO_OPTIONS_TEXT, container);
  empty_note_->setObjectName("NoOptionsNote");
  empty_note_->setProperty("role", "hint");
  empty_note_->setAlignment(Qt::AlignCenter);
  empty_note_->setWordWrap(true);
  container_->addWidget(empty_note_, 1);
  if (UIManager* ui = UIManager::instance()) ui->register_menu(this, {close, tabs, container});
  // Pages already in the library are taken over first; the two hooks then follow later additions
  // and clearing.
  for (Page* page : library_.menus()) add_menu_from_node(*page);
  library_.on_menu_added = [this](Page& page) {
    add_menu_from_node(page);
    // Open with no page (all were cleared): the first that comes is shown.
    if (isVisible() && !shown_page()) show_menu(page);
  };
  library_.on_menus_cleared = [this] { drop_pages(); };
  show_empty_note();
  hide();
}

void ModOptionsWindow::show_empty_note() { empty_note_->setVisible(views_.empty()); }

// The hooks capture this window and would otherwise be called after it is gone. The map's keys
// point at library pages, so they are followed only when the library is still the current one.
ModOptionsWindow::~ModOptionsWindow() {
  // At the program's end the library may have gone first.
  if (mods::options::current() == &library_) {
    library_.on_menu_added = nullptr;
    library_.on_menus_cleared = nullptr;
    for (auto& [page, view] : views_) {
      page->on_option_added = nullptr;
      page->on_value_shown = nullptr;
    }
  }
  if (UIManager* ui = UIManager::instance()) ui->unregister_menu(this);
}

QScrollArea* ModOptionsWindow::page_view(const std::string& name) const {
  for (const auto& [page, view] : views_)
    if (page->name() == name) return view;
  return nullptr;
}

// Adding a page twice does nothing. The view is entered in views_ before its options are built,
// since build_option refuses an option whose page has no view.
void ModOptionsWindow::add_menu_from_node(Page& page) {
  if (views_.count(&page)) return;
  auto* button = new MOTabBtn(text_of(page.tab_name), this);
  button->setObjectName(text_of(page.name()) + "Tab");
  button->setCheckable(true);
  button->setCursor(Qt::PointingHandCursor);
  button->setProperty("theme_type", "TabButton");
  button->menu_node = &page;
  connect(button, &QPushButton::clicked, this, [this, button] { show_menu(*button->menu_node); });
  tabs_->insertWidget(tabs_->count() - 1, button);
  register_control(this, button);

  auto* view = new QScrollArea(this);
  view->setObjectName(text_of(page.name()));
  view->setWidgetResizable(true);
  view->setFrameShape(QFrame::NoFrame);
  auto* list = new QWidget(view);
  list->setObjectName("OptionList");
  list->setProperty("theme_type", "OptionList");
  auto* layout = new QVBoxLayout(list);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->setSpacing(3);
  layout->addStretch(1);
  view->setWidget(list);
  view->hide();
  container_->addWidget(view);
  views_[&page] = view;
  show_empty_note();
  tab_buttons_[&page] = button;

  // Builds a category before its children, because list_for finds a child's place through the
  // panels of its parent categories.
  std::function<void(const std::vector<Option*>&)> build = [&](const std::vector<Option*>& options) {
    for (Option* option : options) {
      build_option(*option);
      if (option->kind == Kind::Category) build(option->children);
    }
  };
  build(page.top());
  page.on_option_added = [this](Option& option) { build_option(option); };
  page.on_value_shown = [this](Option& option) { show_value(option); };
}

// Walks the path one category at a time, matching each segment with the object name build_option
// gave the panel. For "audio/music/volume" it enters "audio", then "music", and returns the list
// inside the latter; a plain "volume" goes straight into the page's list. Null means a category on
// the way has no panel. The page must already have a view, or at() throws.
QWidget* ModOptionsWindow::list_for(Option& option) {
  // The list of the category the option sits in, or the page's.
  const std::string& path = option.fullpath;
  const std::size_t slash = path.rfind('/');
  QWidget* list = views_.at(option.page)->widget();
  if (slash == std::string::npos) return list;
  std::size_t start = 0;
  while (start < slash) {
    const std::size_t next = path.find('/', start);
    const QString segment = text_of(path.substr(start, next - start));
    QWidget* category = nullptr;
    for (QObject* child : list->children())
      if (child->objectName() == segment && child->isWidgetType()) category = static_cast<QWidget*>(child);
    if (!category) return nullptr;
    list = category->findChild<QWidget*>("OptionList");
    if (!list) return nullptr;
    start = next + 1;
  }
  return list;
}

void ModOptionsWindow::build_option(Option& option) {
  // An option is built once at most, so the page hook may name one that the first pass already
  // handled.
  if (!option.placed || widgets_.count(&option) || !views_.count(option.page)) return;
  QWidget* list = list_for(option);
  if (!list) return;
  auto* panel = new QFrame(list);
  panel->setObjectName(text_of(option.internal_name));
  panel->setProperty("theme_type", "InvisPanelContainer");
  Page& page = *option.page;
  const QString label = text_of(option.display_name);
  Option* o = &option;
  switch (option.kind) {
    case Kind::Checkbutton: {
      auto* row = new QHBoxLayout(panel);
      row->setContentsMargins(0, 0, 0, 0);
      auto* check = new QCheckBox(label, panel);
      check->setObjectName("CheckButton");
      connect(check, &QCheckBox::toggled, this, [&page, o](bool on) { page.option_changed(o->fullpath, on); });
      row->addWidget(check);
      register_control(this, check);
      break;
    }
    case Kind::Spinbox:
    case Kind::Slider: {
      auto* column = new QVBoxLayout(panel);
      column->setContentsMargins(0, 0, 0, 0);
      auto* row = new QHBoxLayout;
      auto* name = new QLabel(label, panel);
      name->setObjectName("Label");
      row->addWidget(name, 10);
      auto* spin = new QDoubleSpinBox(panel);
      spin->setObjectName("SpinBox");
      spin->setDecimals(option.number.rounded ? 0 : 2);
      spin->setSingleStep(option.number.step);
      // Where the option allows values past a limit, 1e15 stands in for the open end. Range and
      // value are set before the signal is connected, so building the control reports no change.
      spin->setRange(option.number.allow_lesser ? -1e15 : option.number.min_value,
                     option.number.allow_greater ? 1e15 : option.number.max_value);
      spin->setValue(option.number.value);
      row->addWidget(spin, 4);
      column->addLayout(row);
      connect(spin, &QDoubleSpinBox::valueChanged, this, [this, &page, o](double v) {
        // The option is updated first, then show_value reads it back and moves the slider to
        // match; the slider's handler does the same for the number box.
        page.option_changed(o->fullpath, number_value(*o, v));
        if (o->kind == Kind::Slider) show_value(*o);
      });
      register_control(this, spin);
      if (option.kind == Kind::Slider) {
        auto* slider = new QSlider(Qt::Horizontal, panel);
        slider->setObjectName("HSlider");
        slider->setRange(0, slider_positions(option));
        column->addWidget(slider);
        connect(slider, &QSlider::valueChanged, this, [this, &page, o](int position) {
          // Position 5 of 20 gives the ratio 0.25, which from_ratio turns into a value. The
          // divisor has to be the count the slider's range was set with, or the far end would not
          // give 1.
          const double ratio = static_cast<double>(position) / slider_positions(*o);
          page.option_changed(o->fullpath, number_value(*o, o->number.from_ratio(ratio)));
          show_value(*o);
        });
        register_control(this, slider);
      }
      break;
    }
    case Kind::String: {
      auto* column = new QVBoxLayout(panel);
      column->setContentsMargins(0, 0, 0, 0);
      auto* name = new QLabel(label, panel);
      name->setObjectName("Label");
      column->addWidget(name);
      auto* edit = new QLineEdit(panel);
      edit->setObjectName("LineEdit");
      edit->setMaxLength(1024);
      column->addWidget(edit);
      // textEdited fires for typing and not for setText, so filling the field from the option does
      // not come back as a change.
      connect(edit, &QLineEdit::textEdited, this,
              [&page, o](const QString& text) { page.option_changed(o->fullpath, text.toStdString()); });
      register_control(this, edit);
      break;
    }
    case Kind::OptionButton: {
      auto* row = new QHBoxLayout(panel);
      row->setContentsMargins(0, 0, 0, 0);
      auto* name = new QLabel(label, panel);
      name->setObjectName("Label");
      row->addWidget(name, 1);
      auto* drop = new DropDown(panel);
      drop->setObjectName("OptionButton");
      row->addWidget(drop, 1);
      // The index is the position in the item list with separators counted: with A, a separator
      // and B, choosing B reports 2. activated fires for the user's choice and not for
      // setCurrentIndex.
      connect(drop, &QComboBox::activated, this,
              [&page, o](int index) { page.option_changed(o->fullpath, static_cast<std::int64_t>(index)); });
      register_control(this, drop);
      break;
    }
    case Kind::Label: {
      auto* row = new QHBoxLayout(panel);
      row->setContentsMargins(0, 0, 0, 0);
      auto* text = new QLabel(label, panel);
      text->setObjectName("Label");
      text->setWordWrap(true);
      // The alignment's numeric value is the index, so this array must keep the enum's order and
      // cover all its values.
      const Qt::Alignment align[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight, Qt::AlignJustify};
      text->setAlignment(align[static_cast<int>(option.align)] | Qt::AlignVCenter);
      const engine::Color& c = option.color;
      text->setStyleSheet(QString("color: rgba(%1, %2, %3, %4);")
                              .arg(std::clamp(c.r, 0.0, 1.0) * 255).arg(std::clamp(c.g, 0.0, 1.0) * 255)
                              .arg(std::clamp(c.b, 0.0, 1.0) * 255).arg(std::clamp(c.a, 0.0, 1.0)));
      row->addWidget(text);
      break;
    }
    case Kind::Category: {
      auto* outer = new QVBoxLayout(panel);
      outer->setContentsMargins(0, 0, 0, 0);
      auto* box = new QWidget(panel);
      box->setObjectName("CategoryContainer");
      auto* column = new QVBoxLayout(box);
      column->setContentsMargins(0, 0, 0, 0);
      column->setSpacing(2);
      auto* bar = new QFrame(box);
      bar->setObjectName("CategoryTitlebar");
      bar->setProperty("theme_type", "CategoryTitlebar");
      auto* bar_row = new QHBoxLayout(bar);
      bar_row->setContentsMargins(2, 0, 2, 0);
      auto* toggle = new QCheckBox(label, bar);
      toggle->setObjectName("CategoryButton");
      toggle->setProperty("theme_type", "CategoryButton");
      toggle->setChecked(true);
      bar_row->addWidget(toggle);
      column->addWidget(bar);
      auto* options = new QFrame(box);
      options->setObjectName("OptionsContainer");
      options->setProperty("theme_type", "CategoryOptions");
      auto* options_layout = new QVBoxLayout(options);
      options_layout->setContentsMargins(10, 0, 0, 0);
      auto* inner = new QWidget(options);
      inner->setObjectName("OptionList");
      auto* inner_layout = new QVBoxLayout(inner);
      inner_layout->setContentsMargins(0, 0, 0, 0);
      inner_layout->setSpacing(3);
      options_layout->addWidget(inner);
      column->addWidget(options);
      outer->addWidget(box);
      // Collapsing only hides: no value changes and nothing to save.
      connect(toggle, &QCheckBox::toggled, this, [o, options](bool on) {
        o->expanded = on;
        options->setVisible(on);
      });
      register_control(this, toggle);
      break;
    }
  }
  auto* layout = static_cast<QVBoxLayout*>(list->layout());
  // The page's own list keeps a stretch at its foot.
  const bool page_list = list == views_.at(option.page)->widget();
  layout->insertWidget(page_list ? layout->count() - 1 : layout->count(), panel);
  // The entry is made before show_value runs, as that looks the panel up here to fill in the
  // current value.
  widgets_[&option] = panel;
  show_value(option);
}

// Does nothing for an option without a panel. A value of the wrong type leaves a check box or text
// field as it was, while a number control falls back to 0 and a drop-down to index 0. The blockers
// keep these writes from being reported as user changes and stop the number box and slider from
// triggering each other.
void ModOptionsWindow::show_value(Option& option) {
  auto it = widgets_.find(&option);
  if (it == widgets_.end()) return;
  QWidget* panel = it->second;
  const engine::Variant& v = option.current_value;
  switch (option.kind) {
    case Kind::Checkbutton:
      if (auto* check = panel->findChild<QCheckBox*>("CheckButton"); check && v.is_bool()) {
        const QSignalBlocker block(check);
        check->setChecked(v.as_bool());
      }
      break;
    case Kind::Spinbox:
    case Kind::Slider:
      if (auto* spin = panel->findChild<QDoubleSpinBox*>("SpinBox")) {
        const QSignalBlocker block(spin);
        spin->setValue(number_of(v));
      }
      if (auto* slider = panel->findChild<QSlider*>("HSlider")) {
        const QSignalBlocker block(slider);
        const double ratio = option.number.to_ratio(number_of(v));
        slider->setValue(static_cast<int>(std::llround(ratio * slider_positions(option))));
      }
      break;
    case Kind::String:
      // Equal text is not set again, since setText would move the cursor while the user is typing.
      if (auto* edit = panel->findChild<QLineEdit*>("LineEdit"); edit && v.is_string() &&
                                                                  edit->text().toStdString() != v.as_string()) {
        const QSignalBlocker block(edit);
        edit->setText(text_of(v.as_string()));
      }
      break;
    case Kind::OptionButton:
      if (auto* drop = panel->findChild<DropDown*>("OptionButton")) {
        const QSignalBlocker block(drop);
        // Refilled on each call, so a changed item list shows up with the next value. Separators
        // take a place in the control too, which keeps its indexes equal to those of the item
        // list.
        drop->clear();
        for (const auto& item : option.items) {
          if (item.type == "sep") {
            drop->insertSeparator(drop->count());
          } else if (item.type == "item_ic") {
            drop->addItem(icon_of(item), text_of(item.name));
          } else {
            drop->addItem(text_of(item.name));
          }
        }
        drop->setCurrentIndex(static_cast<int>(std::max<std::int64_t>(v.is_int() ? v.as_int() : 0, 0)));
      }
      break;
    case Kind::Label:
    case Kind::Category:
      break;
  }
}

// Decoded once per image: the list is refilled on every value it shows.
QIcon ModOptionsWindow::icon_of(const mods::options::DropItem& item) {
  if (!item.image) return {};
  const auto known = icons_.find(item.image.get());
  if (known != icons_.end()) return known->second.second;
  QPixmap pixmap;
  pixmap.loadFromData(reinterpret_cast<const uchar*>(item.image->data()), static_cast<uint>(item.image->size()));
  const QIcon icon(pixmap);
  // The entry holds the image pointer beside the icon, so the image stays alive and its address,
  // the key, cannot be reused by another. Data that does not decode gives an empty icon, which is
  // cached as well.
  icons_[item.image.get()] = {item.image, icon};
  return icon;
}

// Leaves cur_menu_ set, so the window can reopen the same page later. The signal comes last
// because its handler may drop the page.
void ModOptionsWindow::hide_page(Page& page) {
  if (!views_.count(&page)) return;
  views_.at(&page)->hide();
  page.emit("menu_closed");
}

// A handler may clear the window's pages (clear_menu) from inside a signal: each step after one looks
// its page up again.
void ModOptionsWindow::show_menu(Page& page) {
  if (!views_.count(&page)) return;
  if (Page* last = cur_menu_) {
    // A page hidden by closing the window has already sent menu_closed and does not send it twice.
    // Clicking the tab of the page on show closes and reopens it, with both signals.
    if (!views_.at(last)->isHidden()) hide_page(*last);
    if (tab_buttons_.count(last)) tab_buttons_.at(last)->setChecked(false);
    if (last->needs_to_save) (void)library_.save_settings(*last);
  }
  if (!views_.count(&page)) return;
  views_.at(&page)->show();
  // Set before the signal: if the handler clears the pages, drop_pages resets this to null, and
  // assigning it afterwards would bring back a page no longer in the maps. The lookup below then
  // skips the button.
  cur_menu_ = &page;
  page.emit("menu_opened");
  if (tab_buttons_.count(&page)) tab_buttons_.at(&page)->setChecked(true);
}

void ModOptionsWindow::_close_clicked() {
  hide();
  if (Page* page = shown_page()) hide_page(*page);
  // Goes through all pages, so one whose values changed without being shown is saved too. The
  // result of saving is discarded.
  for (Page* page : library_.menus())
    if (page->needs_to_save) (void)library_.save_settings(*page);
}

// Never an empty window: the page last shown opens again, else the first.
void ModOptionsWindow::_mainmenu_button_pressed() {
  if (parentWidget()) move((parentWidget()->width() - width()) / 2, (parentWidget()->height() - height()) / 2);
  show();
  raise();
  if (shown_page()) return;
  Page* page = cur_menu_ && views_.count(cur_menu_) ? cur_menu_ : nullptr;
  if (!page && !library_.menus().empty()) page = library_.menus().front();
  if (page) show_menu(*page);
}

// isHidden reports an explicit hide of the view itself, whereas isVisible would also be false
// while the window is closed. _close_clicked relies on this, asking for the page after it has
// hidden the window.
Page* ModOptionsWindow::shown_page() const {
  if (!cur_menu_) return nullptr;
  const auto view = views_.find(cur_menu_);
  return view != views_.end() && !view->second->isHidden() ? cur_menu_ : nullptr;
}

// Needs the pages to exist still, as their hooks are reset through the map keys. Widgets are
// hidden at once but deleted later, since a control's own signal may have led here. The option
// panels go with their views, so widgets_ is only cleared.
void ModOptionsWindow::drop_pages() {
  for (auto& [page, view] : views_) {
    page->on_option_added = nullptr;
    page->on_value_shown = nullptr;
    if (UIManager* ui = UIManager::instance()) ui->unregister_menu(view);
    view->hide();
    view->deleteLater();
  }
  for (auto& [page, button] : tab_buttons_) {
    if (UIManager* ui = UIManager::instance()) ui->unregister_menu(button);
    button->hide();
    button->deleteLater();
  }
  views_.clear();
  tab_buttons_.clear();
  show_empty_note();
  widgets_.clear();
  cur_menu_ = nullptr;
}

// Keeps one window per parent, found again among its direct children by the object name the
// constructor sets. Returns null when no library is current or no parent is given.
ModOptionsWindow* open_mod_options(QWidget* parent) {
  mods::options::ModOptions* library = mods::options::current();
  if (!library || !parent) return nullptr;
  auto* window = parent->findChild<ModOptionsWindow*>("ModOptionsWindow", Qt::FindDirectChildrenOnly);
  if (!window) window = new ModOptionsWindow(*library, parent);
  window->_mainmenu_button_pressed();
  return window;
}

}  // namespace app
