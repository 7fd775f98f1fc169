#pragma once
// The tooltips of the code and password location selectors (link tab and rule editor):
// what "自动" does.
#include <QString>

namespace quenlor {

inline QString codeLocationTip() {
    return QStringLiteral("设定@2提取码@2的位置\n批量捕获时可避免提取码与链接不对应\n"
                          "@1自动@1：按整段文本看提取码多写在链接后还是链接前，\n"
                          "每条链接取那一边、到相邻链接和本帖结束为止的提取码；\n"
                          "带编号的提取码（提取码1、提取码②）归编号相同的链接；\n"
                          "相邻链接最终所得的同一提取码不再取；链接中的 pwd= 优先");
}

inline QString passwordLocationTip() {
    return QStringLiteral("设定@2解压密码@2的位置\n批量捕获时可避免解压密码与链接不对应\n"
                          "@1自动@1：与提取码一样按整段文本判断写在链接前还是链接后；\n"
                          "一帖的链接之前或之后只写了一个解压密码时，\n"
                          "它归本帖所有没有自己解压密码的链接（空行、楼层号分帖）");
}

} // namespace quenlor
