#pragma once
// The programs' texts as the tests expect them, byte for byte (Shift-JIS, LF line ends;
// the programs write CR LF, see crlf()).
#include <string>

namespace zqtest::texts {

inline const std::string zqset_banner =
    "ZQSET.EXE ZQ Configulation utility Ver 1.10\n"
    "zqtools ZQSET: the ZQ configuration patcher for MS-DOS and POSIX hosts\n"
    "Written by the zqtools authors\n"
    // カレントディレクトリの zq.exe を更新します。
    "\x83\x4a\x83\x8c\x83\x93\x83\x67\x83\x66\x83\x42\x83\x8c\x83\x4e\x83\x67\x83\x8a\x82\xcc"
    " zq.exe \x82\xf0\x8d\x58\x90\x56\x82\xb5\x82\xdc\x82\xb7\x81\x42\n"
    // よろしいですか？ ( Y / N )
    "\x82\xe6\x82\xeb\x82\xb5\x82\xa2\x82\xc5\x82\xb7\x82\xa9\x81\x48 ( Y / N )\n";

// 　zq.exe を更新中です。
inline const std::string updating =
    "\x81\x40zq.exe \x82\xf0\x8d\x58\x90\x56\x92\x86\x82\xc5\x82\xb7\x81\x42\n";

inline const std::string open_error = "ZQ.EXE open error\n";
inline const std::string read_error = "ZQ.EXE read error\n";
inline const std::string write_error = "ZQ.EXE write error\n";
// ZQSET on a host: the wait for another program's lock (standard error), and a write that
// could not be undone.
inline const std::string in_use = "Another program is using ZQ.EXE: waiting until it is done\n";
inline const std::string half_updated = "ZQ.EXE is left half-updated: its old bytes could not be written back\n";
// ZQ.EXE ファイルサイズ取得エラー
inline const std::string size_error =
    "ZQ.EXE \x83\x74\x83\x40\x83\x43\x83\x8b\x83\x54\x83\x43\x83\x59\x8e\xe6\x93\xbe\x83\x47"
    "\x83\x89\x81\x5b\n";
// メモリが確保できませんでした。
inline const std::string memory_error =
    "\x83\x81\x83\x82\x83\x8a\x82\xaa\x8a\x6d\x95\xdb\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1"
    "\x82\xc5\x82\xb5\x82\xbd\x81\x42\n";
// 各種属性エリアが ZQ.EXE 内に見つかりませんでした．
inline const std::string attr_missing =
    "\x8a\x65\x8e\xed\x91\xae\x90\xab\x83\x47\x83\x8a\x83\x41\x82\xaa ZQ.EXE \x93\xe0\x82\xc9"
    "\x8c\xa9\x82\xc2\x82\xa9\x82\xe8\x82\xdc\x82\xb9\x82\xf1\x82\xc5\x82\xb5\x82\xbd\x81\x44\n";
// ユーザ定義プログラムバッファが ZQ.EXE 内に見つかりませんでした．
inline const std::string user_missing =
    "\x83\x86\x81\x5b\x83\x55\x92\xe8\x8b\x60\x83\x76\x83\x8d\x83\x4f\x83\x89\x83\x80\x83\x6f"
    "\x83\x62\x83\x74\x83\x40\x82\xaa ZQ.EXE \x93\xe0\x82\xc9\x8c\xa9\x82\xc2\x82\xa9\x82\xe8"
    "\x82\xdc\x82\xb9\x82\xf1\x82\xc5\x82\xb5\x82\xbd\x81\x44\n";

inline const std::string zqcode_banner =
    "ZQSET.EXE key code display utility Ver 1.00\n"
    "zqtools ZQCODE, written by the zqtools authors\n"
    // ZQ.CFG 内に記述するキーコードを表示するためのプログラムです。
    "ZQ.CFG \x93\xe0\x82\xc9\x8b\x4c\x8f\x71\x82\xb7\x82\xe9\x83\x4c\x81\x5b\x83\x52\x81\x5b"
    "\x83\x68\x82\xf0\x95\x5c\x8e\xa6\x82\xb7\x82\xe9\x82\xbd\x82\xdf\x82\xcc\x83\x76\x83\x8d"
    "\x83\x4f\x83\x89\x83\x80\x82\xc5\x82\xb7\x81\x42\n"
    // キーコードを求めるキーを押してください。
    "\x83\x4c\x81\x5b\x83\x52\x81\x5b\x83\x68\x82\xf0\x8b\x81\x82\xdf\x82\xe9\x83\x4c\x81\x5b"
    "\x82\xf0\x89\x9f\x82\xb5\x82\xc4\x82\xad\x82\xbe\x82\xb3\x82\xa2\x81\x42\n"
    // ESC キー（0x001b）で終了します。 and an empty line
    "ESC \x83\x4c\x81\x5b\x81\x69" "0x001b" "\x81\x6a\x82\xc5\x8f\x49\x97\xb9\x82\xb5\x82\xdc"
    "\x82\xb7\x81\x42\n\n";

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
