// The engine's values as Qt's and back.

#include "app/core/Global.h"

#include <QByteArray>
#include <QColor>
#include <QPointF>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

namespace app {

// ---------------------------------------------------------------------------------------------------
// Qt value bridge

QVariant Global::to_qvariant(const engine::Variant& value) {
  using T = engine::Variant::Type;
  switch (value.type()) {
    case T::Nil:
      return QVariant();
    case T::Bool:
      return QVariant(value.as_bool());
    case T::Int:
      return QVariant(static_cast<qlonglong>(value.as_int()));
    case T::Real:
      return QVariant(value.as_real());
    case T::String:
      return QVariant(QString::fromStdString(value.as_string()));
    // Each channel is narrowed to float and then stored at QColor's own precision, so a colour
    // sent there and back can differ in the last digits.
    case T::Color: {
      const auto& c = value.as_color();
      return QVariant(QColor::fromRgbF(static_cast<float>(c.r), static_cast<float>(c.g),
                                       static_cast<float>(c.b), static_cast<float>(c.a)));
    }
    case T::Vector2:
      return QVariant(QPointF(value.as_vector2().x, value.as_vector2().y));
    // The size is passed along, so zero bytes inside the data are kept, and QByteArray makes its
    // own copy of the buffer.
    case T::Bytes: {
      const auto& b = value.as_bytes();
      return QVariant(QByteArray(reinterpret_cast<const char*>(b.data()), static_cast<qsizetype>(b.size())));
    }
    case T::Array: {
      QVariantList list;
      for (const auto& item : value.as_array()) list.push_back(to_qvariant(item));
      return list;
    }
    case T::Dictionary: {
      // QVariantMap has text keys only, sorted by text. A key that is not a string goes in by its
      // display text, so two keys with the same text end as one entry with the later value, and
      // from_qvariant gives every key back as a string.
      QVariantMap map;
      for (const auto& [k, v] : value.as_dictionary())
        map.insert(k.is_string() ? QString::fromStdString(k.as_string())
                                 : QString::fromStdString(k.to_display_string()),
                   to_qvariant(v));
      return map;
    }
  }
  return QVariant();
}

engine::Variant Global::from_qvariant(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::Bool:
      return engine::Variant(value.toBool());
    // All of these widen to a 64-bit integer, so an unsigned 4294967295 stays positive.
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
      return engine::Variant(static_cast<long long>(value.toLongLong()));
    case QMetaType::Double:
    case QMetaType::Float:
      return engine::Variant(value.toDouble());
    case QMetaType::QString:
      return engine::Variant(value.toString().toStdString());
    // Qt gives QStringList a type id of its own, so without this case it would miss the
    // QVariantList one below and come back as nil.
    case QMetaType::QStringList: {
      engine::Array list;
      for (const auto& s : value.toStringList()) list.push_back(engine::Variant(s.toStdString()));
      return engine::Variant(list);
    }
    case QMetaType::QVariantList: {
      engine::Array list;
      for (const auto& item : value.toList()) list.push_back(from_qvariant(item));
      return engine::Variant(list);
    }
    case QMetaType::QVariantMap: {
      engine::Dictionary dict;
      // The map is held in a local so that begin() and end() belong to the same object; two
      // toMap() calls would give two temporaries.
      const QVariantMap map = value.toMap();
      for (auto it = map.begin(); it != map.end(); ++it)
        dict.set(engine::Variant(it.key().toStdString()), from_qvariant(it.value()));
      return engine::Variant(dict);
    }
    case QMetaType::QColor: {
      const QColor c = value.value<QColor>();
      return engine::Variant(engine::Color{c.redF(), c.greenF(), c.blueF(), c.alphaF()});
    }
    case QMetaType::QPointF:
    // toPointF() also takes a QPoint, so whole-pixel points arrive as real coordinates.
    case QMetaType::QPoint: {
      const QPointF p = value.toPointF();
      return engine::Variant(engine::Vector2{p.x(), p.y()});
    }
    case QMetaType::QByteArray: {
      const QByteArray bytes = value.toByteArray();
      return engine::Variant(engine::Bytes(bytes.begin(), bytes.end()));
    }
    // An invalid QVariant, which is what to_qvariant makes of nil, ends here and becomes nil
    // again.
    default:
      return engine::Variant();
  }
}

}  // namespace app
