#pragma once
// What a post says of each link: the number it gives it ("链接1", "第一个", "1.", "①") and the
// name it gives it (remarks mode 7 "名称"). Used by the engine only.
#include "linkcapture/searchedtext.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quenlor::linkcapture::detail {

// The remarks mode that takes the link's name.
inline constexpr int kNameMode = 7;

// A number written as 1 or 2 digits, 1 to 3 Chinese numerals (一 … 九十九) or a circled
// number (① … ⑳); 0 for anything else.
int numberOf(std::u32string_view written);

// The number the label in front of a link on its line gives it: the label ends in a
// number, perhaps after 第 and before 个, 条, 部, 卷, 集 and the like, perhaps followed by a
// colon, a full stop or a closing bracket, and holds nothing before it but words that
// announce links (链接, 地址, 网盘 …); 0 when it gives none.
int linkNumber(std::u32string_view label);

// Appends to out the name the post gives the link at p whose label (the text on its line in
// front of it that follows the link or the keyword before it) begins at labelFrom, the first
// of:
//   1. the last title in 「…」 or 《…》 in the label;
//   2. a share text's title in the label ("分享了「…」", "分享了“…”", "分享的文件：…",
//      "分享文件：…", "分享内容：…", "文件名：…", "文件名称：…", "资源名称：…");
//   3. the label itself, less the words that announce links and the services' names, when
//      some of it remains (at most 40 characters, not only digits);
//   4. the first title in 「…」 or 《…》 on the line above, when it holds no link;
//   5. a share text's title on one of the three lines above, the nearest first, up to a
//      line that holds a link.
// Lines above count only within the link's post. Both scripts are read.
void appendName(std::u32string& out, const SearchedText& st, const Place& p, std::size_t labelFrom);

} // namespace quenlor::linkcapture::detail
