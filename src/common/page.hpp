#pragma once
// The answers of list routes as described records, so their JSON and their API models both come
// from one description: a page of rows with the total and the page asked for
// ({"list","total","page","size"}) and rows with their total ({"items","total"}). A model is named
// after its rows ("entity.SysUser" gives "controller.SysUserPage" and "controller.SysUserItems")
// unless the answer names its own.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "record/description.hpp"
#include "record/nested.hpp"

namespace common {

// A model name given as a template argument: PageOf<UserMajorList, "controller.UserMajorPage">.
template <std::size_t N>
struct ModelName {
  char text[N]{};
  // Not explicit: the argument is written as a plain string literal.
  constexpr ModelName(const char (&name)[N]) { std::copy_n(name, N, text); }
  [[nodiscard]] constexpr std::string_view view() const { return {text, N - 1}; }
};

namespace detail {

template <typename List>
struct RowOf {
  using type = List;
};
template <typename T>
struct RowOf<std::vector<T>> {
  using type = T;
};

// `given`, else "controller.<the row model without its prefix><suffix>".
inline std::string AnswerModel(std::string_view given, std::string_view row,
                               std::string_view suffix) {
  if (!given.empty()) return std::string(given);
  row.remove_prefix(row.find('.') + 1);
  return "controller." + std::string(row) + std::string(suffix);
}

}  // namespace detail

// `List` is the rows (std::vector of a described record) or one described record holding them.
template <typename List, ModelName Name = "">
struct PageOf {
  List Rows{};
  std::int64_t Total = 0;
  std::int64_t PageNumber = 0;  // as the client asked
  std::int64_t PageSize = 0;

  static const record::Description<PageOf>& Describe() {
    using F = record::Field<PageOf>;
    static const std::string model =
        detail::AnswerModel(Name.view(), detail::RowOf<List>::type::Describe().model, "Page");
    static const record::Description<PageOf> d{
        model,
        "",
        {
            F{"Rows", "", "list", record::Nest(&PageOf::Rows)},
            F{"Total", "", "total", &PageOf::Total},
            F{"PageNumber", "", "page", &PageOf::PageNumber},
            F{"PageSize", "", "size", &PageOf::PageSize},
        }};
    return d;
  }
};

template <record::Described Row, ModelName Name = "">
using Page = PageOf<std::vector<Row>, Name>;

template <record::Described Row, ModelName Name = "">
struct Items {
  std::vector<Row> Rows;
  std::int64_t Total = 0;

  static const record::Description<Items>& Describe() {
    using F = record::Field<Items>;
    static const std::string model =
        detail::AnswerModel(Name.view(), Row::Describe().model, "Items");
    static const record::Description<Items> d{
        model,
        "",
        {
            F{"Rows", "", "items", record::Nest(&Items::Rows)},
            F{"Total", "", "total", &Items::Total},
        }};
    return d;
  }
};

}  // namespace common
