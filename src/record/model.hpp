#pragma once
// What the API description shows of a described record: its model name and its JSON members,
// each with its kind, text, whether binding requires it and, for a nested member, the model of
// the records it holds. Read from the description, so the model follows the record.
#include <cstddef>
#include <string_view>
#include <vector>

#include "record/description.hpp"

namespace record {

struct ModelMember {
  std::string_view json;
  Kind kind;
  std::string_view description;
  bool required;                 // binding needs it present (required or present)
  bool markedNullable = false;   // the model marks it "x-nullable"
  std::size_t maxLength = 0;     // text: the most characters it may hold (its column); 0: any
  bool nonEmpty = false;         // text: binding refuses an empty value
  Shape shape = Shape::One;      // nested members only
  std::string_view model{};      // nested members only: the nested record's model name
  ModelSource nested = nullptr;  // nested members only: the nested record's model
};

struct Model {
  std::string_view name;
  std::vector<ModelMember> members;  // in the order of the description
};

template <Described T>
Model ModelOf() {
  const auto& d = T::Describe();
  Model out{d.model, {}};
  for (const auto& f : d.fields) {
    if (f.json.empty()) continue;
    // Whatever the service may write as null is marked so: a member flagged nullable (zero
    // written as null), an optional nested one (null when absent), or one marked by hand.
    ModelMember m{f.json, f.kind(), f.description, f.flags.required || f.flags.present,
                  f.flags.nullableInModel || f.flags.nullable};
    if (f.kind() == Kind::String) {
      m.maxLength = f.maxLength;
      m.nonEmpty = f.flags.required;
    }
    if (const auto* nested = f.nested()) {
      m.shape = nested->shape();
      m.model = nested->model();
      m.nested = nested->modelSource();
      m.markedNullable = m.markedNullable || nested->mayBeNull();
    }
    out.members.push_back(m);
  }
  return out;
}

}  // namespace record
