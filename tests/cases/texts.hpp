#pragma once
// The programs' texts as the tests expect them: written here in UTF-8 and converted to
// Shift-JIS (CP932) by the system's iconv, so that they are byte for byte what the programs
// write. LF line ends: the programs write CR LF, see crlf().
#include <string>

#ifdef _WIN32
namespace zqtest::texts {
// mingw has no iconv: tests/win32/sjis.cpp converts with the CP932 tables that the build
// made from the build machine's iconv.
std::string sjis(const std::string& utf8);
}  // namespace zqtest::texts
#else
#include <iconv.h>
#endif

namespace zqtest::texts {

#ifndef _WIN32
// The CP932 bytes of a UTF-8 text; a text that does not convert comes back marked, so that
// the comparison with it fails and shows why.
inline std::string sjis(const std::string& utf8) {
    iconv_t cd = iconv_open("CP932", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) return "(no CP932 conversion for: " + utf8 + ")";
    std::string in = utf8, out(utf8.size() * 2, '\0');
    char* ip = in.data();
    char* op = out.data();
    size_t il = in.size(), ol = out.size();
    const size_t r = iconv(cd, &ip, &il, &op, &ol);
    iconv_close(cd);
    if (r == static_cast<size_t>(-1)) return "(not CP932: " + utf8 + ")";
    out.resize(out.size() - ol);
    return out;
}
#endif

inline const std::string zqset_title = "ZQSET.EXE ZQ Configulation utility Ver 1.10\n";
inline const std::string zqset_credits =
    "zqtools ZQSET: the ZQ configuration patcher for MS-DOS and POSIX hosts\n"
    "Written by the zqtools authors\n";
inline const std::string will_update = sjis("カレントディレクトリの zq.exe を更新します。\n");
inline const std::string confirm = sjis("よろしいですか？ ( Y / N )\n");
inline const std::string zqset_banner = zqset_title + zqset_credits + will_update + confirm;

// It begins with an ideographic space, U+3000.
inline const std::string updating = sjis("\u3000zq.exe を更新中です。\n");

inline const std::string open_error = "ZQ.EXE open error\n";
inline const std::string read_error = "ZQ.EXE read error\n";
inline const std::string write_error = "ZQ.EXE write error\n";
inline const std::string size_error = sjis("ZQ.EXE ファイルサイズ取得エラー\n");
inline const std::string memory_error = sjis("メモリが確保できませんでした。\n");
inline const std::string attr_missing = sjis("各種属性エリアが ZQ.EXE 内に見つかりませんでした．\n");
inline const std::string user_missing = sjis("ユーザ定義プログラムバッファが ZQ.EXE 内に見つかりませんでした．\n");
// ZQSET on a host: the wait for another program's lock (standard error), and a write that
// could not be undone.
inline const std::string in_use = "Another program is using ZQ.EXE: waiting until it is done\n";
inline const std::string half_updated = "ZQ.EXE is left half-updated: its old bytes could not be written back\n";
inline const std::string in_use_ja = sjis("ZQ.EXE を他のプログラムが使用中です。終わるのを待っています。\n");
inline const std::string half_updated_ja = sjis("ZQ.EXE は一部だけ更新されたままです。元のバイトを書き戻せませんでした。\n");

inline const std::string zqcode_title = "ZQSET.EXE key code display utility Ver 1.00\n";
inline const std::string zqcode_credit = "zqtools ZQCODE, written by the zqtools authors\n";
inline const std::string zqcode_help = sjis(
    "ZQ.CFG 内に記述するキーコードを表示するためのプログラムです。\n"
    "キーコードを求めるキーを押してください。\n"
    "ESC キー（0x001b）で終了します。\n\n");
inline const std::string zqcode_banner = zqcode_title + zqcode_credit + zqcode_help;

inline const std::string padmode_usage = "usage : PADMODE [ON|OFF]\n";
inline const std::string padmode_usage_word = "PADMODE [ON|OFF]\n";

// Every LF as CR LF, as the programs write it.
inline std::string crlf(const std::string& s) {
    std::string r;
    for (char c : s) {
        if (c == '\n') r += '\r';
        r += c;
    }
    return r;
}

}  // namespace zqtest::texts
