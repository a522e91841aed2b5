#pragma once
// The Workshop's numbers as the store publishes them, and the game's own Workshop application.

#include <cstddef>
#include <cstdint>

namespace store {

// The application whose Workshop the game serves; the stand-in store runs as it.
inline constexpr std::int64_t WORKSHOP_APP_ID = 7001;
// The store's community site (item pages, the Workshop page, comments, the legal agreement) and the
// store client's own link scheme.
inline constexpr const char* COMMUNITY_ORIGIN = "https://community.kestro.net";
inline constexpr const char* STORE_LINK_SCHEME = "kestro";

inline constexpr std::int64_t STATE_SUBSCRIBED = 1;
inline constexpr std::int64_t STATE_LEGACY_ITEM = 2;
inline constexpr std::int64_t STATE_INSTALLED = 4;
inline constexpr std::int64_t STATE_NEEDS_UPDATE = 8;
inline constexpr std::int64_t STATE_DOWNLOADING = 16;
inline constexpr std::int64_t STATE_DOWNLOAD_PENDING = 32;

inline constexpr std::int64_t UGC_QUERY_RANKED_BY_VOTE = 0;
inline constexpr std::int64_t UGC_QUERY_RANKED_BY_PUBLICATION_DATE = 1;
inline constexpr std::int64_t UGC_QUERY_RANKED_BY_TREND = 3;
inline constexpr std::int64_t UGC_MATCHING_ITEMS = 0;
inline constexpr std::int64_t USER_UGC_LIST_SUBSCRIBED = 6;
inline constexpr std::int64_t USER_UGC_SORT_CREATION_DESC = 0;
inline constexpr std::int64_t USER_UGC_SORT_CREATION_ASC = 1;
inline constexpr std::int64_t USER_UGC_SORT_TITLE_ASC = 2;
inline constexpr std::int64_t USER_UGC_SORT_LAST_UPDATED_DESC = 3;
inline constexpr std::int64_t USER_UGC_SORT_SUBSCRIPTION_DESC = 4;

// The store's most rows in one query page.
inline constexpr std::int64_t UGC_PAGE_SIZE = 50;

// Results the Workshop answers with besides RESULT_OK and RESULT_FAIL.
inline constexpr std::int64_t RESULT_FILE_NOT_FOUND = 9;
inline constexpr std::int64_t RESULT_ACCESS_DENIED = 15;

// The store's own bounds on what an item carries.
inline constexpr std::size_t MAX_ITEM_TITLE_BYTES = 128 * 4;  // 128 characters
inline constexpr std::size_t MAX_ITEM_DESCRIPTION_BYTES = 8000;
inline constexpr std::size_t MAX_ITEM_TAGS = 32;
inline constexpr std::size_t MAX_ITEM_TAG_BYTES = 255;
inline constexpr std::size_t MAX_ITEM_URL_BYTES = 2048;
inline constexpr std::size_t MAX_ITEM_PREVIEWS = 32;

}  // namespace store
