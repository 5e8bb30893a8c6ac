#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/fieldIo.h"
#include "text/keyPath.h"

// Where one field of a record sits in its document, found by walking the record's field list
// with one more visitor of the protocol in settings/fieldIo.h. The field is told by its
// address in the record walked.

namespace paramtrans::settings {

struct FieldPath {
  // The key path as written, e.g. "Binarization.multiHighThresh". Inside an item of a keyed
  // map (a criterion entry), mapPath and itemPath split it: the map's path
  // ("PolygonDetector.criterions") and the path inside the item ("lowFreqNick.dis"), and path
  // leaves the item's own key out.
  std::string path;
  bool inItem = false;
  std::string mapPath;
  std::string itemPath;
};

class FieldPathFinder : public AsWritten<FieldPathFinder> {
 public:
  FieldPathFinder(const void* field, std::optional<FieldPath>& found)
      : field_(field), found_(&found) {}

  template <typename Field>
  void field(const char* key, const Field& value) {
    check(key, &value);
  }

  template <typename Fn>
  void section(const char* key, Fn&& fn) {
    FieldPathFinder inner = child(key);
    fn(inner);
  }

  template <class Element, class NewElement, class MapElement>
  void list(const char* key, const std::vector<Element>& list, NewElement /*newElement*/,
            MapElement mapElement) {
    const FieldPathFinder listFinder = child(key);
    for (std::size_t i = 0; i < list.size(); ++i) {
      FieldPathFinder elementFinder = listFinder.child(paramtrans::text::indexKey(i));
      mapElement(elementFinder, list[i]);
    }
  }

  template <class Mapping, class MapValue>
  void keyedMap(const char* key, const Mapping& mapping, MapValue mapValue) {
    mapping.forEachItem(
        [&](const std::string* /*name*/, const auto& /*itemKey*/, const auto& value) {
          FieldPathFinder itemFinder(field_, *found_);
          itemFinder.inItem_ = true;
          itemFinder.mapPath_ = paramtrans::text::joinKeyPath(prefix_, key);
          mapValue(itemFinder, value);
        });
  }

 private:
  FieldPathFinder child(std::string_view key) const {
    FieldPathFinder inner = *this;
    inner.prefix_ = paramtrans::text::joinKeyPath(prefix_, key);
    return inner;
  }

  void check(const char* key, const void* address) {
    if (address != field_) return;
    FieldPath path;
    path.inItem = inItem_;
    if (inItem_) {
      path.mapPath = mapPath_;
      path.itemPath = paramtrans::text::joinKeyPath(prefix_, key);
      path.path = paramtrans::text::joinKeyPath(mapPath_, path.itemPath);
    } else {
      path.path = paramtrans::text::joinKeyPath(prefix_, key);
    }
    *found_ = std::move(path);
  }

  const void* field_;
  std::optional<FieldPath>* found_;
  std::string prefix_;
  bool inItem_ = false;
  std::string mapPath_;
};

}  // namespace paramtrans::settings
