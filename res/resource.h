// Identifiers of the program's resources and of the dialog's controls.
// Included by the resource script and by C++ code alike.
#pragma once

#define IDD_KALVOR_DIALOG 102
#define IDR_MAINFRAME 128

// The dialog's caption: other programs find the program's window by it.
#define KALVOR_DIALOG_CAPTION "昭和・平成・令和・西暦"

// What the version record says the program is, and the name of its file.
#define KALVOR_FILE_DESCRIPTION "昭和・平成・令和・西暦変換"
#define KALVOR_FILE_NAME "Kalvor.exe"

// The year field of row r is IDC_WESTERN_YEAR + r; its input marker IDC_WESTERN_MARK + r.
#define IDC_WESTERN_YEAR 1000
#define IDC_REIWA_YEAR 1001
#define IDC_HEISEI_YEAR 1002
#define IDC_SHOWA_YEAR 1003
#define IDC_PUBLISHER_LINK 1004
#define IDC_WESTERN_MARK 1005
#define IDC_REIWA_MARK 1006
#define IDC_HEISEI_MARK 1007
#define IDC_SHOWA_MARK 1008
