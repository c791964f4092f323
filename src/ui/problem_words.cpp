/*
 * Turns a Problem into a translated message for the windows. text() builds the message: reason()
 * picks the words for the problem's kind, filling in sizes through memorySize(), errno values
 * through systemError() and names through shownName(). text() then wraps that reason with the
 * encoding, the file name and the action, appends the counts of files placed and dropped, and
 * closes it with a full stop. A FileName problem comes back as the escaped name alone. An
 * Unexplained problem with no action and no path comes back as its raw detail.
 */
#include "ui/problem_words.h"

#include <cerrno>
#include <cstring>

#include "base/memory_budget.h"
#include "ui/plain_text.h"

namespace quorix {

// Each errno value with a phrase of its own maps to one translated string, and EMFILE and ENFILE
// share a phrase. Zero stands for a failure that recorded no code.
QString ProblemWords::systemError(int error) {
    switch (error) {
        case 0:
            return tr("原因不明");
        case ENOENT:
            return tr("文件或文件夹不存在");
        case EACCES:
            return tr("没有权限");
        case EPERM:
            return tr("不允许此操作");
        case ENOSPC:
            return tr("磁盘空间不足");
        case EDQUOT:
            return tr("超出了磁盘配额");
        case EROFS:
            return tr("文件系统是只读的");
        case EISDIR:
            return tr("这是一个文件夹");
        case ENOTDIR:
            return tr("路径中有一部分不是文件夹");
        case EEXIST:
            return tr("文件已存在");
        case ENAMETOOLONG:
            return tr("文件名太长");
        case EFBIG:
            return tr("文件太大");
        case EIO:
            return tr("输入/输出错误");
        case ELOOP:
            return tr("符号链接层数太多");
        case EMFILE:
        case ENFILE:
            return tr("打开的文件太多");
        case ENOMEM:
            return tr("内存不足");
        default:
            break;
    }
    // An error without words of its own keeps its code and the system's English name.
    return tr("系统错误 %1（%2）").arg(error).arg(QString::fromLocal8Bit(std::strerror(error)));
}

// For example, 3221225472 bytes reads as "3 GiB". 1048577 bytes reads as (1048577 + 1048575) /
// 1048576 = 2 MiB.
QString ProblemWords::memorySize(std::int64_t bytes) {
    constexpr std::int64_t kMiB = std::int64_t{1} << 20;
    constexpr std::int64_t kGiB = std::int64_t{1} << 30;
    // Only exact multiples of a GiB are given in GiB. 1610612736 bytes (1.5 GiB) fails the modulo
    // test and falls through, reading as 1536 MiB.
    if (bytes >= kGiB && bytes % kGiB == 0)
        return tr("%1 GiB").arg(bytes / kGiB);
    // Rounded up, so that what is needed never reads as less than it is.
    if (bytes >= kMiB)
        return tr("%1 MiB").arg((bytes + kMiB - 1) / kMiB);
    // Anything under 1 MiB, including zero and negative counts, is given as a plain byte count.
    return tr("%1 字节").arg(bytes);
}

// Gives only the cause, without file name, action or encoding, which text() adds around it. Each
// kind reads just the Problem fields it needs. A library's detail is inserted as it came, while
// font, SVG and file or folder names go through shownName.
QString ProblemWords::reason(const Problem& p) {
    const QString detail = QString::fromStdString(p.detail);
    const QString encoding = QString::fromStdString(p.encoding);
    switch (p.kind) {
        case ProblemKind::Unexplained:
            return detail;
        case ProblemKind::FileName:
            return shownName(p.path);
        case ProblemKind::SystemError:
            return systemError(p.systemError);
        case ProblemKind::NotRegularFile:
            return tr("它不是普通文件");
        case ProblemKind::FileTooLarge:
            return tr("文件大于 %1 字节").arg(p.limit);
        case ProblemKind::LinkLoop:
            return tr("符号链接形成了循环或过长的链");
        case ProblemKind::FolderRefusesCreate:
            // The folder name and the error words are substituted in one multi-argument arg()
            // call. A "%2" inside the folder name is therefore left as it is, instead of being
            // filled by the second argument as a chained arg() would do.
            return tr("文件夹 %1 不允许创建文件（%2），请保存到其他文件夹")
                .arg(shownName(p.folder), systemError(p.systemError));
        case ProblemKind::FolderRefusesReplace:
            return tr("文件夹 %1 不允许安全地替换该文件（%2），请保存到其他文件夹")
                .arg(shownName(p.folder), systemError(p.systemError));
        case ProblemKind::NoFreeName:
            return tr("所有可用的名称都已被占用");
        case ProblemKind::OverMemoryLimit: {
            QString text =
                tr("这需要 %1 内存，超过了 %2 内存限制的剩余部分（环境变量 %3 可设置该限制）")
                    .arg(memorySize(p.bytes), memorySize(p.limit),
                         QString::fromLatin1(kMemoryLimitVariable));
            // The hint about PNG is added only when the encoding is exactly "WebP".
            if (p.encoding == "WebP")
                text += tr("；保存为 PNG 所需的内存要少得多");
            return text;
        }
        case ProblemKind::OutOfMemory:
            return tr("内存不足");
        case ProblemKind::ShapeOutOfMemory:
            return tr("内存不足，无法绘制这个形状");
        case ProblemKind::TextureOutOfMemory:
            return tr("内存不足，无法使用这个纹理");
        case ProblemKind::InvalidPicture:
            return tr("文件不是有效的图片（%1）").arg(detail);
        case ProblemKind::EmptyImage:
            return tr("图片是空的（%1 × %2 像素）").arg(p.width).arg(p.height);
        case ProblemKind::ImageTooLarge:
            return tr("图片太大（%1 × %2 像素）").arg(p.width).arg(p.height);
        case ProblemKind::TooLargeForFormat:
            return tr("图片为 %1 × %2 像素，%3 每边最多允许 %4 像素")
                .arg(p.width)
                .arg(p.height)
                .arg(encoding)
                .arg(p.limit);
        case ProblemKind::EncoderFailed:
            return tr("编码器出错（%1）").arg(detail);
        case ProblemKind::PictureTooLarge:
            return tr("图片太大：%1 × %2 像素需要 %3 × %4 的文档，超过了单个图像允许的 %5")
                .arg(p.width)
                .arg(p.height)
                .arg(p.documentWidth)
                .arg(p.documentHeight)
                .arg(memorySize(p.limit));
        case ProblemKind::ShapeOutsidePicture:
            return tr("形状离图片太远");
        case ProblemKind::ShapeTooLarge:
            return tr("形状会使图片过大（%1 × %2 像素，超过了单个图像允许的 %3）")
                .arg(p.width)
                .arg(p.height)
                .arg(memorySize(p.limit));
        case ProblemKind::ShapeDoesNotFit:
            return tr("形状超出了绘制它的图像");
        case ProblemKind::TextureEmpty:
            return tr("纹理图片没有像素");
        case ProblemKind::UnsupportedFormat:
            return tr("这不是 Quorix 能读取的格式（%1）")
                .arg(QString::fromLatin1(kReadPictureFormats));
        case ProblemKind::FontNotInstalled:
            return tr("没有安装字体“%1”").arg(shownName(p.detail));
        case ProblemKind::GlyphMissing:
            return tr("字体中没有字符 %1 的字形").arg(detail);
        case ProblemKind::InvalidFont:
            return tr("不是可以读取的字体（%1）").arg(shownName(p.detail));
        case ProblemKind::InvalidSvg:
            return tr("不是可以绘制的 SVG 图片（%1）").arg(shownName(p.detail));
        case ProblemKind::InvalidText:
            return tr("文字不是有效的 UTF-8");
        case ProblemKind::TextTooLong:
            return tr("文字有 %1 字节，超过了上限 %2 字节").arg(p.bytes).arg(p.limit);
        case ProblemKind::TextSizeOutOfRange:
            // This kind carries the requested text size in p.bytes and the largest allowed size in
            // p.limit.
            return tr("文字大小 %1 不在 1 到 %2 像素之间").arg(p.bytes).arg(p.limit);
        case ProblemKind::MaskTooLarge:
            return tr("轮廓为 %1 × %2 像素，每边最多 %3 像素")
                .arg(p.width)
                .arg(p.height)
                .arg(p.limit);
    }
    // Reached only when p.kind is none of the cases above; the raw detail is the fallback.
    return detail;
}

QString ProblemWords::text(const Problem& p) {
    if (p.kind == ProblemKind::FileName)
        return shownName(p.path);
    // A text from outside (an exception's, the clipboard's) is shown as it came.
    if (p.kind == ProblemKind::Unexplained && p.action == FileAction::None && p.path.empty())
        return QString::fromStdString(p.detail);
    // An empty reason, such as an Unexplained problem without a detail, returns an empty message.
    // Without this check it would become a bare frame like "无法打开 x：。".
    QString text = reason(p);
    if (text.isEmpty())
        return text;
    // NoFreeName has a sentence of its own that names the file the pasted picture belongs beside.
    // It skips the encoding, the action and the file counts.
    if (p.kind == ProblemKind::NoFreeName)
        return tr("无法在 %1 旁边写入粘贴的图片：%2。").arg(shownName(p.path), text);

    // The encoding wraps the reason before the action wraps both. A Write of "a.png" with encoding
    // "PNG" therefore reads "无法写入 a.png：无法编码为 PNG：…".
    if (!p.encoding.empty())
        text = tr("无法编码为 %1：%2").arg(QString::fromStdString(p.encoding), text);
    const QString name = p.path.empty() ? tr("未命名的文件") : shownName(p.path);
    switch (p.action) {
        case FileAction::Open:
            text = tr("无法打开 %1：%2").arg(name, text);
            break;
        case FileAction::Read:
            text = tr("无法读取 %1：%2").arg(name, text);
            break;
        case FileAction::Write:
            text = tr("无法写入 %1：%2").arg(name, text);
            break;
        case FileAction::None:
            // With no action, a path still prefixes the message. Without a path, the first letter
            // is capitalised, which matters for English details; text is known to be non-empty
            // here, so at(0) is valid.
            if (!p.path.empty()) {
                text = tr("%1：%2").arg(name, text);
            } else if (text.at(0).isLower()) {
                // A reason that opens the message starts a sentence.
                text[0] = text.at(0).toUpper();
            }
            break;
    }
    // The counts go after the action frame and before the final full stop added at the end.
    if (p.filesPlaced > 0)
        text += tr("；在它之前改名就位的 %1 个文件保留").arg(p.filesPlaced);
    if (p.filesDropped > 0)
        text += tr("；其余 %1 个文件没有写入").arg(p.filesDropped);
    return tr("%1。").arg(text);
}

}  // namespace quorix
