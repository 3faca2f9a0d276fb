/*
 * Turns an errno value into a Korean message for the user. Related codes share one message, and
 * any other value falls back to its number plus the system's strerror text.
 */
#include "platform/errno_text.h"

#include <cerrno>
#include <cstring>

QString errno_text(int e) {
    switch (e) {
    case ENOSPC: return QStringLiteral("디스크 공간이 부족합니다");
    case EDQUOT: return QStringLiteral("디스크 사용 한도를 넘었습니다");
    case EFBIG: return QStringLiteral("파일이 너무 큽니다");
    // Falls through: permission errors of either kind read the same to the user.
    case EACCES:
    case EPERM: return QStringLiteral("권한이 없습니다");
    case EROFS: return QStringLiteral("읽기 전용 저장소입니다");
    case ENOENT: return QStringLiteral("파일이나 폴더가 없습니다");
    case ENOTDIR: return QStringLiteral("경로 중에 폴더가 아닌 것이 있습니다");
    case EISDIR: return QStringLiteral("파일이 아니라 폴더입니다");
    case EEXIST: return QStringLiteral("같은 이름이 이미 있습니다");
    case ENAMETOOLONG: return QStringLiteral("파일 이름이나 경로가 너무 깁니다");
    case EIO: return QStringLiteral("저장 장치를 읽거나 쓰지 못했습니다");
    // Falls through, as do the two open-file limits below.
    case EBUSY:
    case ETXTBSY: return QStringLiteral("다른 프로그램이 사용 중입니다");
    case EMFILE:
    case ENFILE: return QStringLiteral("열린 파일이 너무 많습니다");
    case ENOMEM: return QStringLiteral("메모리가 부족합니다");
    case EXDEV: return QStringLiteral("다른 저장 장치로는 옮길 수 없습니다");
    case ELOOP: return QStringLiteral("바로 가기가 너무 많이 이어집니다");
    case EINVAL: return QStringLiteral("잘못된 요청입니다");
    default: break;
    }
    // For an unlisted number, the result is the number first, then the system text decoded from
    // the local 8-bit encoding in parentheses.
    return QStringLiteral("시스템 오류 %1 (%2)").arg(e).arg(QString::fromLocal8Bit(std::strerror(e)));
}
