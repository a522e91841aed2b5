// The repository views' loading: the creator check, each view's query, the answers with their status
// texts, paging and the footers, the controls' handlers and the filter options from the tag lists.
#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <algorithm>
#include <limits>

#include "app/screens/browser/BrowserAuth.h"
#include "app/screens/browser/ModIOBrowser.h"
#include "app/screens/browser/actions/BrowserActions.h"
#include "repository/JsonFields.h"
#include "repository/TextCharacters.h"

namespace app {

namespace {

// Turns the state of a view (search, sort, filter, timespan, creator, offset) into a request and
// its answer into rows, a status text and a footer. The controls' handlers change that state and
// ask for a reload, which ends in _load_tab for the repository views. Each load raises the view's
// generation and sends it along with the tab index, and _take_page accepts an answer only if both
// still match. While a load runs, searching is set and paging is off; every way out of a load must
// clear it and update the footer.
constexpr const char* kTimespanAll = "all_time";

// A timespan key and its length, for queries that need a start time and not the key itself.
struct Span {
  const char* key;
  std::int64_t seconds;
};
// Fixed lengths, not calendar ones: a month is 30 days (30 * 86400 = 2592000), three months are 90
// and a year is 365. The keys must be spelled as in TIMESPAN_OPTIONS, or _timespan_timestamp finds
// no match.
constexpr Span kSpans[] = {{"today", 86400},     {"week", 604800},     {"month", 2592000},
                           {"3_months", 7776000}, {"year", 31536000}};

}  // namespace

using repository::text_of;

// Each pair is the label shown and the value sent as "_sort". The leading minus puts the highest
// or latest first, so only the alphabetical order goes without it.
const OptionTable ModIOBrowser::MOD_SORT_OPTIONS = {{"Popular", "-subscribers_total"},
                                                    {"Most downloaded", "-downloads_total"},
                                                    {"Top rated", "-ratings_weighted_aggregate"},
                                                    {"Newest", "-date_live"},
                                                    {"Recently updated", "-date_updated"},
                                                    {"Alphabetical", "name"}};
const OptionTable ModIOBrowser::COLLECTION_SORT_OPTIONS = {
    {"Recently added", "-date_live"}, {"Recently updated", "-date_updated"}, {"Alphabetical", "name"}};
const OptionTable ModIOBrowser::GUIDE_SORT_OPTIONS = {{"Recently added", "-date_live"},
                                                      {"Recently updated", "-date_updated"},
                                                      {"Most visited", "-visits_total"},
                                                      {"Most comments", "-comments_total"},
                                                      {"Alphabetical", "name"}};
// _on_timespan_selected takes the chosen entry as an index into this table, so the control must
// list the entries in this same order.
const OptionTable ModIOBrowser::TIMESPAN_OPTIONS = {{"All time", "all_time"},  {"Today", "today"},
                                                    {"This week", "week"},     {"This month", "month"},
                                                    {"Last 3 months", "3_months"}, {"This year", "year"}};

// ---- Loading ----

void ModIOBrowser::_refresh_tab(int index) {
  if (index < 0 || index >= views.size()) return;
  ModIOTabView* view = views[index];
  // A view that is loading or already loaded is left as it is, so switching tabs sends no needless
  // request. _reload_tab skips this test and loads in any case.
  if (view->searching || view->loaded) return;
  _load_tab(index, true);
}

void ModIOBrowser::_reload_tab(int index) {
  if (index >= 0 && index < views.size()) _load_tab(index, true);
}

// With reset the view goes back to its first page. Without it the offset is kept, which is how the
// paging buttons, having moved it, get their page.
void ModIOBrowser::_load_tab(int index, bool reset) {
  if (index < 0 || index >= views.size()) return;
  _hide_tooltip();
  ModIOTabView* view = views[index];
  // The text is read from the field at every load, so paging also picks up a search that was typed
  // but not submitted.
  view->search = view->search_edit->text().trimmed();
  if (reset) {
    view->offset = 0;
    // -1 means the total is not known yet; the footer then counts one page and offers no next one.
    view->result_total = -1;
  }
  // Loading, with the new generation, before anything is sent: an answer that comes before the
  // request call returns finds the view ready for it, and an older answer still on its way is dropped
  // even when this load stops at the creator check.
  view->clear_rows();
  view->searching = true;
  ++view->generation;
  view->status->setText("Loading...");
  _update_footer();
  // The check has already ended the loading state and written its reason to the status line.
  if (!_creator_filter_ready(view)) return;
  if (!services_.modio) {
    view->searching = false;
    view->status->setText(NOT_CONFIGURED_TEXT);
    _update_footer();
    return;
  }
  // The order matters: answered_view reads the index from the first place and the generation from
  // the second.
  const QVariantList binds{index, QVariant::fromValue<qint64>(view->generation)};
  repository::ModIO& modio = *services_.modio;
  if (index == TAB_COLLECTIONS) {
    modio.request_collections_page(_collection_params(view), answer_to(&ModIOBrowser::_on_collections_received, binds));
  } else if (index == TAB_GUIDES) {
    modio.request_guides_page(_guide_params(view), answer_to(&ModIOBrowser::_on_guides_received, binds));
  } else if (view->subscribed_only) {
    // Without the auth service the token is empty; the creator check above has already turned away
    // a player who isn't signed in.
    const QString token = services_.auth ? services_.auth->access_token() : QString();
    modio.request_subscribed_page(token, _mod_params(view), answer_to(&ModIOBrowser::_on_mods_received, binds));
  } else {
    modio.request_mods_page(_mod_params(view), answer_to(&ModIOBrowser::_on_mods_received, binds));
  }
}

repository::Callback ModIOBrowser::answer_to(void (ModIOBrowser::*method)(const QJsonValue&, int,
                                                                          const QVariantList&),
                                             QVariantList binds) {
  // Wraps a member function as a callback. The binds travel with the request and come back as the
  // method's last argument, which is how an answer finds its view.
  return repository::Callback{
      this, [this, method](const QJsonValue& parsed, int code, const QVariantList& b) { (this->*method)(parsed, code, b); },
      std::move(binds)};
}

// Returns true when the query can be sent. Otherwise it ends the load itself: searching is
// cleared, the status tells what is awaited and the footer is updated.
bool ModIOBrowser::_creator_filter_ready(ModIOTabView* view) {
  QString wait;
  if (!view->author.isEmpty() && !_is_logged_in()) {
    wait = "Sign in to filter by creator.";
  } else if (!view->author.isEmpty() && services_.auth->user_id() <= 0) {
    // The player is signed in but the user id isn't known yet. The profile is asked for and this
    // load stops, because the filter would have no id to send.
    services_.auth->refresh_user();
    wait = "Loading your Trovix profile...";
  } else if (view->subscribed_only && !_is_logged_in()) {
    wait = "Sign in to see your subscribed mods.";
  }
  if (wait.isEmpty()) return true;
  view->searching = false;
  view->status->setText(wait);
  _update_footer();
  return false;
}

// ---- Query parameters ----

repository::Params ModIOBrowser::_mod_params(const ModIOTabView* view) const {
  repository::Params params{{"_sort", view->sort},
                            {"offset", QVariant::fromValue<qint64>(view->offset)},
                            {"limit", PAGE_SIZE}};
  if (!view->search.isEmpty()) params.append({"_q", view->search});
  if (!view->filter.isEmpty()) params.append({"tags", view->filter});
  // Mods take the timespan by its key. "All time" is sent as no parameter at all.
  if (view->timespan != kTimespanAll && !view->timespan.isEmpty()) params.append({"timespan", view->timespan});
  _apply_author_filter(params, view);
  return params;
}

repository::Params ModIOBrowser::_collection_params(const ModIOTabView* view) const {
  repository::Params params{{"_sort", view->sort},
                            {"offset", QVariant::fromValue<qint64>(view->offset)},
                            {"limit", PAGE_SIZE}};
  if (!view->search.isEmpty()) params.append({"_q", view->search});
  if (!view->filter.isEmpty()) params.append({"collection-tags", view->filter});
  // Here the timespan becomes the earliest release date. It counts only once the player has picked
  // one, which timespan_set records; the value a view starts with is not applied.
  if (view->timespan_set && !view->timespan.isEmpty() && view->timespan != kTimespanAll)
    params.append({"date_live-min", QVariant::fromValue<qint64>(_timespan_timestamp(view->timespan))});
  _apply_author_filter(params, view);
  return params;
}

repository::Params ModIOBrowser::_guide_params(const ModIOTabView* view) const {
  repository::Params params{{"_sort", view->sort},
                            {"offset", QVariant::fromValue<qint64>(view->offset)},
                            {"limit", PAGE_SIZE}};
  if (!view->search.isEmpty()) params.append({"_q", view->search});
  if (!view->filter.isEmpty()) params.append({"tags", view->filter});
  // The same rule as for collections, though the tag filter of guides goes under "tags" and not
  // "collection-tags".
  if (view->timespan_set && !view->timespan.isEmpty() && view->timespan != kTimespanAll)
    params.append({"date_live-min", QVariant::fromValue<qint64>(_timespan_timestamp(view->timespan))});
  _apply_author_filter(params, view);
  return params;
}

void ModIOBrowser::_apply_author_filter(repository::Params& params, const ModIOTabView* view) const {
  const std::int64_t user = services_.auth ? services_.auth->user_id() : 0;
  // Without a known user there is nothing to compare with, so no filter is added.
  // _creator_filter_ready stops a load with a creator filter before it could run unfiltered in
  // this way.
  if (user <= 0) return;
  if (view->author == "mine") params.append({"submitted_by", QVariant::fromValue<qint64>(user)});
  if (view->author == "others") params.append({"submitted_by-not", QVariant::fromValue<qint64>(user)});
}

std::int64_t ModIOBrowser::_timespan_timestamp(const QString& key) const {
  for (const Span& span : kSpans) {
    // At a time of 1700000000 the key "week" gives 1700000000 - 604800 = 1699395200. An unknown
    // key gives 0, which as a lower bound leaves out nothing released since 1970.
    if (key == span.key) return now_seconds() - span.seconds;
  }
  return 0;
}

// ---- Answers ----

ModIOTabView* ModIOBrowser::answered_view(const QVariantList& binds) const {
  // Returns the view an answer is meant for, or null when the binds are incomplete, the index is
  // out of range or the view has been loaded again since.
  if (binds.size() < 2) return nullptr;
  const int index = binds[0].toInt();
  if (index < 0 || index >= views.size()) return nullptr;
  ModIOTabView* view = views[index];
  // An answer of a replaced load.
  if (binds[1].toLongLong() != view->generation) return nullptr;
  return view;
}

bool ModIOBrowser::_valid_page(const QJsonValue& parsed) {
  return parsed.isObject() && parsed.toObject().contains("data");
}

void ModIOBrowser::_take_page(const QJsonValue& parsed, const QVariantList& binds, const QString& failure,
                              const std::function<void(ModIOTabView*, const QJsonObject&)>& add_row) {
  // Common to all three kinds of answer: the caller gives the text for a failure and the function
  // that makes a row. A null view means another load owns the view's state now, so nothing here
  // may touch it, not even searching.
  ModIOTabView* view = answered_view(binds);
  if (!view) return;
  view->searching = false;
  if (!_valid_page(parsed)) {
    // An answer that came but was refused says why, not that the service was out of reach.
    const QString refused = services_.modio ? services_.modio->refusal() : QString();
    view->status->setText(refused.isEmpty() ? failure
                                            : QString("Couldn't read Trovix's answer (%1). Try again later.").arg(refused));
    _update_footer();
    return;
  }
  const QJsonObject page = parsed.toObject();
  // _valid_page only asks that "data" is there. If it isn't an array this list is empty, and the
  // view ends with "No results."
  const QJsonArray data = page.value("data").toArray();
  // A failed answer returns before this line, so it never marks the view as loaded.
  view->loaded = true;
  // Uses the number of entries received, including those skipped below, because the offset steps
  // through the service's list and not through the rows shown.
  view->result_total = _clamped_total(repository::count_of(page.value("result_total")),
                                      view->offset, data.size());
  for (const QJsonValue& entry : data) {
    if (entry.isObject()) add_row(view, entry.toObject());
  }
  _refresh_view_status(view);
  _update_footer();
}

void ModIOBrowser::_on_mods_received(const QJsonValue& parsed, int code, const QVariantList& binds) {
  _take_page(parsed, binds,
             code == 401 ? QString("Sign in to Trovix to see this list.")
                         : QString("Couldn't reach Trovix (%1). %2").arg(_http_label(code), _error_hint(code)),
             [this](ModIOTabView* view, const QJsonObject& mod) {
               // An entry without an id gets no card, since a card's actions and the page are
               // found by that id.
               if (mod.contains("id")) _spawn_mod_row(view, mod);
             });
}

void ModIOBrowser::_on_collections_received(const QJsonValue& parsed, int code, const QVariantList& binds) {
  _take_page(parsed, binds,
             QString("Couldn't load collections (%1). %2").arg(_http_label(code), _error_hint(code)),
             [this](ModIOTabView* view, const QJsonObject& collection) { _add_collection_row(view, collection); });
}

void ModIOBrowser::_on_guides_received(const QJsonValue& parsed, int code, const QVariantList& binds) {
  _take_page(parsed, binds, QString("Couldn't load guides (%1). %2").arg(_http_label(code), _error_hint(code)),
             [this](ModIOTabView* view, const QJsonObject& guide) { _add_guide_row(view, guide); });
}

// A total below what came is not believed, nor one too large to count pages by.
std::int64_t ModIOBrowser::_clamped_total(std::int64_t reported, std::int64_t offset, std::int64_t received) {
  // The footer passes page numbers as int, so a total above that range is dropped to 0 and the
  // entries received decide instead. With offset 40, 20 entries and a reported total of 35, the
  // result is 60; a reported 95 stays 95.
  if (reported > std::numeric_limits<int>::max()) reported = 0;
  return std::max(reported, std::max<std::int64_t>(offset, 0) + received);
}

void ModIOBrowser::_refresh_view_status(ModIOTabView* view) {
  // Counts the cards, or the view's other entries when it has no cards. Rows are cleared at each
  // load, so the number is that of the current page: the second page of 20 out of 95 reads
  // "Showing 20 of 95".
  const int cards = static_cast<int>(view->rows.size());
  const int shown = cards > 0 ? cards : view->entry_count();
  if (shown == 0)
    view->status->setText("No results.");
  else
    view->status->setText(QString("Showing %1 of %2").arg(shown).arg(view->result_total));
}

// The actions' texts: one wording for every answer the browser reports.
QString ModIOBrowser::_http_label(int code) { return BrowserActions::_http_label(code); }

QString ModIOBrowser::_error_hint(int code) { return BrowserActions::_error_hint(code); }

void ModIOBrowser::_set_all_status(const QString& text) {
  for (ModIOTabView* view : views) view->status->setText(text);
}

// ---- Paging and footers ----

void ModIOBrowser::_update_footer() {
  // Goes through the views of both services, so a caller needn't say which one changed.
  if (views.isEmpty()) return;
  for (const QList<ModIOTabView*>* side : {&views, &workshop_views}) {
    for (ModIOTabView* view : *side) _update_view_page(view);
  }
}

void ModIOBrowser::_update_view_page(ModIOTabView* view) {
  const std::int64_t size = _page_size_for(view);
  // Rounds up: 45 results at 20 a page give (45 + 19) / 20 = 3 pages. At offset 20 the page is 2
  // and next is on, as 40 < 45; at offset 40 it is page 3 and next is off.
  const std::int64_t pages = std::max<std::int64_t>(1, (view->result_total + size - 1) / size);
  const std::int64_t page = view->offset / size + 1;
  view->set_page(static_cast<int>(page), static_cast<int>(pages));
  view->set_paging_enabled(view->offset > 0 && !view->searching,
                           !view->searching && view->result_total > 0 && view->offset + size < view->result_total);
  // The footer is updated for every view at once, and also at the start of a load. Only the view
  // that parked the focus, and only after its load has ended, may go on from here.
  if (_paging_focus != view || view->searching) return;
  // The page has come: the focus parked on it goes back to the pressed button, or to the other one
  // when the pressed one has nothing left to page to.
  _paging_focus = nullptr;
  // The player has moved the focus elsewhere in the meantime, and it must not be pulled back.
  if (!view->hasFocus()) return;
  QPushButton* pressed = _paging_focus_next ? view->next_btn : view->prev_btn;
  QPushButton* other = _paging_focus_next ? view->prev_btn : view->next_btn;
  if (pressed->isEnabled())
    pressed->setFocus(Qt::OtherFocusReason);
  else if (other->isEnabled())
    other->setFocus(Qt::OtherFocusReason);
}

// Both paging buttons are disabled while a page loads, and a disabled focus widget hands the focus
// down the tab chain, to the sidebar; the page holds it meanwhile.
void ModIOBrowser::_park_paging_focus(ModIOTabView* view, bool next) {
  // Parks the focus only if the pressed button really has it, so a press that left the focus
  // elsewhere doesn't move it.
  if (!(next ? view->next_btn : view->prev_btn)->hasFocus()) return;
  _paging_focus = view;
  _paging_focus_next = next;
  view->setFocus(Qt::OtherFocusReason);
}

void ModIOBrowser::_on_prev_pressed(int index) {
  ModIOTabView* view = _view_at(index);
  if (!view) return;
  // Must come before the reload, which disables the button; by then the focus would already have
  // gone elsewhere.
  _park_paging_focus(view, false);
  view->offset = std::max<std::int64_t>(0, view->offset - _page_size_for(view));
  _reload_index(index, false);
}

void ModIOBrowser::_on_next_pressed(int index) {
  ModIOTabView* view = _view_at(index);
  if (!view) return;
  _park_paging_focus(view, true);
  // There is no upper limit here: _update_view_page keeps the button off when no further page
  // exists.
  view->offset += _page_size_for(view);
  _reload_index(index, false);
}

// ---- Search, sort and filters ----

void ModIOBrowser::_on_search_submitted(int index) { _reload_index(index); }
void ModIOBrowser::_on_search_pressed(int index) { _reload_index(index); }

void ModIOBrowser::_on_sort_selected(int entry, int index) {
  ModIOTabView* view = _view_at(index);
  // The entry is a position in the view's own sort list, and a selection that was cleared can
  // arrive as -1.
  if (!view || entry < 0 || entry >= view->sort_options.size()) return;
  view->sort = view->sort_options[entry].second;
  _reload_index(index);
}

void ModIOBrowser::_on_filter_selected(int entry, int index) {
  ModIOTabView* view = _view_at(index);
  if (!view || entry < 0 || entry >= view->filter_values.size()) return;
  // The value at the entry's position goes into the query; it may differ from the label shown,
  // which can be shortened.
  view->filter = view->filter_values[entry];
  _reload_tab(index);
}

void ModIOBrowser::_on_timespan_selected(int entry, int index) {
  ModIOTabView* view = _view_at(index);
  if (!view || entry < 0 || entry >= TIMESPAN_OPTIONS.size()) return;
  view->timespan = TIMESPAN_OPTIONS[entry].second;
  // From now on the timespan also limits collections and guides, even after further changes of the
  // other controls.
  view->timespan_set = true;
  _reload_tab(index);
}

void ModIOBrowser::_on_author_selected(int entry, int index) {
  ModIOTabView* view = _view_at(index);
  // The order is that of the control's entries; the empty first value means no creator filter.
  static const QStringList values{QString(), "mine", "others"};
  if (!view || entry < 0 || entry >= values.size()) return;
  view->author = values[entry];
  // The creator filter and the list of subscribed mods exclude each other, so choosing one clears
  // the other. The blocker keeps the checkbox from calling _on_subscribed_toggled, which would
  // start a second load.
  if (!view->author.isEmpty() && view->subscribed_only) {
    view->subscribed_only = false;
    const QSignalBlocker block(view->subscribed_check);
    view->subscribed_check->setChecked(false);
  }
  _reload_index(index);
}

void ModIOBrowser::_on_subscribed_toggled(bool pressed, int index) {
  ModIOTabView* view = _view_at(index);
  if (!view) return;
  view->subscribed_only = pressed;
  // The reverse of the rule in _on_author_selected: the author goes back to its first entry, with
  // signals blocked so that only the reload below runs.
  if (pressed && !view->author.isEmpty()) {
    view->author.clear();
    const QSignalBlocker block(view->author_option);
    view->author_option->setCurrentIndex(0);
  }
  // Workshop views have indexes from WORKSHOP_TAB_BASE on. _reload_tab serves only the repository
  // views and would ignore such an index.
  if (index >= WORKSHOP_TAB_BASE) {
    _reload_index(index);
    return;
  }
  _reload_tab(index);
}

// ---- Filter options ----

void ModIOBrowser::_on_game_received(const QJsonValue& parsed, int) {
  if (!parsed.isObject()) return;
  _game_data = parsed.toObject();
  const QJsonValue tags = _game_data.value("collection_tag_options");
  // An empty or missing list leaves the filter as it is instead of wiping its options.
  if (tags.isArray() && !tags.toArray().isEmpty()) _fill_filter_options(views[TAB_COLLECTIONS], tags.toArray());
}

void ModIOBrowser::_on_tags_received(const QJsonValue& parsed, int) {
  if (!_valid_page(parsed)) return;
  // Set for any valid page, even one whose "data" is not an array and fills nothing; a failed
  // answer leaves it untouched.
  _tags_loaded = true;
  const QJsonValue data = parsed.toObject().value("data");
  if (data.isArray()) _fill_filter_options(views[TAB_MODS], data.toArray());
}

void ModIOBrowser::_on_guide_tags_received(const QJsonValue& parsed, int) {
  if (!_valid_page(parsed)) return;
  _guide_tags_loaded = true;
  const QJsonValue data = parsed.toObject().value("data");
  if (!data.isArray()) return;
  QStringList names;
  for (const QJsonValue& entry : data.toArray()) {
    // An entry may be an object with a name or a plain string; anything else gives an empty name
    // and is skipped. The names serve as both labels and values.
    const QString name = entry.isObject() ? text_of(entry.toObject().value("name")) : entry.isString() ? entry.toString() : QString();
    if (!name.isEmpty()) names << name;
  }
  views[TAB_GUIDES]->set_filter_options(names, names);
}

// Flattens the tag groups into three lists that must stay the same length, since a label, its
// query value and its hover text share one position. A plain string is a tag of its own. For a
// group "Game_Mode" with the tag "Co_op" the hover is "Game Mode: Co op", the label is that text
// shortened if needed, and the value stays "Co_op", as the service spells it.
void ModIOBrowser::_fill_filter_options(ModIOTabView* view, const QJsonArray& groups) {
  QStringList labels;
  QStringList values;
  QStringList hovers;
  for (const QJsonValue& entry : groups) {
    if (entry.isString()) {
      labels << _short_label(entry.toString());
      values << entry.toString();
      hovers << entry.toString();
      continue;
    }
    if (!entry.isObject()) continue;
    const QJsonObject group = entry.toObject();
    // Hidden groups are not offered, and a group without a tag array has nothing to add.
    if (group.value("hidden").toBool(false) || !group.value("tags").isArray()) continue;
    const QString group_name = text_of(group.value("name")).replace('_', ' ');
    for (const QJsonValue& tag_value : group.value("tags").toArray()) {
      const QString tag = text_of(tag_value);
      // Works on a copy, because replace changes the string in place and the tag itself must reach
      // the query unaltered.
      const QString shown_tag = QString(tag).replace('_', ' ');
      const QString full = group_name.isEmpty() ? shown_tag : QString("%1: %2").arg(group_name, shown_tag);
      labels << _short_label(full);
      values << tag;
      hovers << full;
    }
  }
  view->set_filter_options(labels, values, hovers);
}

// The ellipsis comes on top of max_length, so a shortened label can be one character longer than
// the limit. Trimming avoids a gap before it: "Game Mode" cut at 5 gives "Game ", then "Game" and
// the ellipsis.
QString ModIOBrowser::_short_label(const QString& text, int max_length) {
  if (repository::character_count(text) <= max_length) return text;
  return repository::first_characters(text, max_length).trimmed() + QString::fromUtf8("\u2026");
}

}  // namespace app
