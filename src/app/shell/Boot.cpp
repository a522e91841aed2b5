// First, before any Qt header: engine/Signal.h, which Utils.h brings in, has members named like Qt's
// keyword macros (emit, slots), so it must be read while those are not yet defined.
#include "engine/Utils.h"

#include "app/shell/Boot.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include "app/core/Global.h"
#include "app/shell/SpinPicture.h"
#include "engine/Log.h"

namespace app {

namespace {

constexpr int SPINNER_SIZE = 96;

QLabel* make_label(const char* name, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  // Step texts come from mods; they must never be taken as markup.
  label->setTextFormat(Qt::PlainText);
  return label;
}

}  // namespace

std::int64_t Boot::program_clock_ms() { return std::llround(engine::Utils::float_time() * 1000.0); }

Boot::Boot(Global& global, QWidget* parent, Clock clock)
    : QWidget(parent), global_(global), clock_(clock ? std::move(clock) : Clock(&Boot::program_clock_ms)) {
  setObjectName("Boot");
  build();
}

Boot::~Boot() = default;

void Boot::build() {
  setFixedSize(Global::RESOLUTION_WIDTH, Global::RESOLUTION_HEIGHT);
  // The theme's screen colour under the theme's light text, as every other screen has it.
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet("#Boot { background-color: #191c24; }");

  corners_ = new QWidget(this);
  corners_->setObjectName("Corners");
  corners_->setGeometry(0, 0, width(), height());
  corners_->setAttribute(Qt::WA_TransparentForMouseEvents);
  spin_holder_ = new QWidget(corners_);
  spin_holder_->setObjectName("SpinHolder");
  spin_holder_->setGeometry((width() - SPINNER_SIZE) / 2, (height() - SPINNER_SIZE) / 2, SPINNER_SIZE,
                            SPINNER_SIZE);
  for (int side = 0; side < 2; ++side)
    add_spin_picture(new SpinPicture(SpinPicture::make_face(side, SPINNER_SIZE)));

  ui_ = new QFrame(this);
  ui_->setObjectName("Ui");
  ui_->setProperty("role", "panel");
  ui_->setGeometry(120, 132, 400, 216);
  auto* column = new QVBoxLayout(ui_);
  column->setContentsMargins(8, 6, 8, 6);
  column->setSpacing(4);

  auto* header = new QHBoxLayout;
  percent_label_ = make_label("PercentLabel", ui_);
  percent_label_->setText("0%");
  percent_label_->setMinimumWidth(percent_label_->fontMetrics().horizontalAdvance("100%") + 2);
  version_label_ = make_label("VersionLabel", ui_);
  version_label_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  header->addWidget(percent_label_);
  header->addStretch(1);
  header->addWidget(version_label_);
  column->addLayout(header);

  status_label_ = make_label("StatusLabel", ui_);
  column->addWidget(status_label_);

  progress_bar_ = new QProgressBar(ui_);
  progress_bar_->setObjectName("Progress");
  progress_bar_->setRange(0, 100);
  progress_bar_->setValue(0);
  progress_bar_->setTextVisible(false);
  progress_bar_->setFixedHeight(8);
  column->addWidget(progress_bar_);

  auto* info = new QHBoxLayout;
  detail_label_ = make_label("DetailLabel", ui_);
  elapsed_label_ = make_label("ElapsedLabel", ui_);
  elapsed_label_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  elapsed_label_->setText("0.0 s");
  info->addWidget(detail_label_, 1);
  info->addWidget(elapsed_label_);
  column->addLayout(info);

  log_panel_ = new QScrollArea(ui_);
  log_panel_->setObjectName("LogPanel");
  log_panel_->setWidgetResizable(true);
  log_panel_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  log_label_ = make_label("LogLabel", log_panel_);
  log_label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  log_label_->setWordWrap(true);
  log_panel_->setWidget(log_label_);
  // The newest step is the one worth seeing: keep the end in view as the text grows.
  QScrollBar* bar = log_panel_->verticalScrollBar();
  connect(bar, &QScrollBar::rangeChanged, bar, [bar](int, int max) { bar->setValue(max); });
  log_panel_->hide();
  column->addWidget(log_panel_, 100);
  // Keeps the rows together at the top while the log is hidden.
  column->addStretch(1);

  ui_->hide();
}

void Boot::add_spin_picture(SpinPicture* picture) {
  picture->setParent(spin_holder_);
  picture->setGeometry(0, 0, spin_holder_->width(), spin_holder_->height());
  picture->setVisible(pictures_.size() == spin_index_);
  pictures_.push_back(picture);
}

void Boot::ready() {
  start_time_ = now();
  elapsed_label_->ensurePolished();
  normal_time_color_ = elapsed_label_->palette().color(QPalette::WindowText);
  version_label_->setText(QCoreApplication::applicationVersion());
  spin_index_ = 0;
  for (int i = 0; i < pictures_.size(); ++i) pictures_[i]->setVisible(i == 0);
  if (global_.show_boot_ui) {
    ui_->show();
    corners_->move(0, CORNERS_UI_Y);
  }
  QTimer::singleShot(0, this, [this] { begin_sequence(); });
}

void Boot::process_frame(double delta_seconds) {
  if (!(delta_seconds > 0.0) || !std::isfinite(delta_seconds)) delta_seconds = 0.0;
  advance_spinner(delta_seconds);
  update_elapsed();
  // Taken first: what runs below may queue calls for the frame after.
  std::vector<Done> due = std::move(next_frame_);
  next_frame_.clear();
  if ((step_ == Step::WaitBeforeWork || step_ == Step::WaitBeforeMain) && --frames_left_ <= 0) {
    if (step_ == Step::WaitBeforeWork) {
      run_mod_loader();
    } else {
      step_ = Step::Done;
      Q_EMIT finished();
    }
  }
  // After the waits, so a step that ends in these calls still gets its full wait from the next frame.
  for (Done& fn : due) fn();
}

void Boot::advance_spinner(double delta_seconds) {
  spin_time_ms_ += delta_seconds * 1000.0;
  const double period_ms = spin_seconds * 1000.0;
  if (!(period_ms > 0.0) || pictures_.isEmpty()) return;
  const double turns = spin_time_ms_ / period_ms;
  const double phase = turns - std::floor(turns);
  const double scale = std::cos(phase * 2.0 * std::numbers::pi);
  const bool side = scale >= 0.0;
  if (side != spin_side_) {
    // The picture stands edge-on here, so the next one takes over unseen.
    spin_side_ = side;
    pictures_[spin_index_]->hide();
    spin_index_ = (spin_index_ + 1) % static_cast<int>(pictures_.size());
    pictures_[spin_index_]->show();
  }
  pictures_[spin_index_]->set_scale_x(scale);
}

void Boot::update_elapsed() {
  const std::int64_t t = now();
  QString text = QString::asprintf("%.1f s", static_cast<double>(t - start_time_) / 1000.0);
  bool stalled = false;
  if (mod_loader_.last_step_ms) {
    const std::int64_t last = mod_loader_.last_step_ms();
    if (last > 0) {
      const double since = static_cast<double>(t - last) / 1000.0;
      if (since >= stall_seconds) {
        stalled = true;
        const int whole = static_cast<int>(std::min(std::trunc(since), static_cast<double>(INT_MAX)));
        text = QString::asprintf("%d s without progress", whole);
      }
    }
  }
  if (stalled != stalled_) {
    stalled_ = stalled;
    log_panel_->setVisible(stalled && !ui_->isHidden());
    if (stalled) {
      refresh_log_label();
      engine::log_warning("Boot", text.toStdString());
    }
  }
  elapsed_opacity_ = stalled ? 0.55 + 0.45 * std::abs(std::sin(static_cast<double>(t) / 260.0)) : 1.0;
  apply_time_color();
  elapsed_label_->setText(text);
}

void Boot::apply_time_color() {
  // The pulse rides on the colour's alpha: widget effects are not drawn on the scaled canvas. A style
  // sheet of the label's own wins over the theme's, which a palette would not.
  QColor color = stalled_ ? stall_color : normal_time_color_;
  color.setAlphaF(static_cast<float>(color.alphaF() * elapsed_opacity_));
  if (color == applied_time_color_) return;
  applied_time_color_ = color;
  elapsed_label_->setStyleSheet(QString("color: rgba(%1, %2, %3, %4);")
                                    .arg(color.red())
                                    .arg(color.green())
                                    .arg(color.blue())
                                    .arg(color.alpha()));
}

void Boot::refresh_log_label() { log_label_->setText(log_lines_.join('\n')); }

void Boot::set_status(const QString& text) {
  if (text.isEmpty()) {
    status_label_->clear();
    return;
  }
  const int first = (text.size() > 1 && text.at(0).isHighSurrogate()) ? 2 : 1;
  status_label_->setText(text.left(first).toUpper() + text.mid(first));
}

void Boot::set_detail(const QString& text) { detail_label_->setText(text); }

void Boot::set_progress(double percent) {
  progress_ = std::isnan(percent) ? 0.0 : std::clamp(percent, 0.0, 100.0);
  const int whole = static_cast<int>(std::trunc(progress_));
  progress_bar_->setValue(whole);
  percent_label_->setText(QString::number(whole) + "%");
}

void Boot::add_log(const QString& text) {
  log_lines_.push_back(text);
  while (log_lines_.size() > MAX_LOG_LINES) log_lines_.pop_front();
  if (stalled_) refresh_log_label();
}

void Boot::begin_sequence() {
  if (step_ != Step::Idle) return;
  // Two frames first, so the screen is on before any work starts.
  step_ = Step::WaitBeforeWork;
  frames_left_ = 2;
}

void Boot::run_mod_loader() {
  step_ = Step::ModLoader;
  if (!mod_loader_.start) {
    run_characters_refresh();
    return;
  }
  QPointer<Boot> self(this);
  mod_loader_.start(*this, [self] {
    if (self && self->step_ == Step::ModLoader) self->run_characters_refresh();
  });
}

void Boot::use_characters_cache(CharacterCache::Loader load) {
  set_characters_refresh([this, load = std::move(load)](Done done) {
    const bool started = global_.refresh_characters_cache(
        load, [this](Done next) { call_next_frame(std::move(next)); }, done);
    // A refresh already under way belongs to another screen; this one goes on without it.
    if (!started) done();
  });
}

void Boot::run_characters_refresh() {
  step_ = Step::Characters;
  if (!characters_refresh_) {
    finish_work();
    return;
  }
  QPointer<Boot> self(this);
  characters_refresh_([self] {
    if (self && self->step_ == Step::Characters) self->finish_work();
  });
}

void Boot::finish_work() {
  set_status("Starting game...");
  set_detail(QString());
  set_progress(100.0);
  // Two more frames so this state is drawn before the screen goes.
  step_ = Step::WaitBeforeMain;
  frames_left_ = 2;
}

}  // namespace app
