<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name>VornAi</name>
    <message>
        <source>Localized.kBooted</source>
        <translation>起動中</translation>
    </message>
    <message>
        <source>Localized.kCancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>Localized.kOpen</source>
        <translation>開く</translation>
    </message>
    <message>
        <source>Localized.kLabel_CreatedVersion</source>
        <translation>作成：</translation>
    </message>
    <message>
        <source>Localized.klang</source>
        <translation>ja</translation>
    </message>
    <message>
        <source>Localized.kMoreInfo</source>
        <translation>詳細情報</translation>
    </message>
    <message>
        <source>Localized.kVornAiPreferences</source>
        <translation>Vorn Ai - 環境設定</translation>
    </message>
    <message>
        <source>Localized.kMenu_Preferences</source>
        <translation>環境設定…</translation>
    </message>
    <message>
        <source>Localized.kLabe_Prefs1</source>
        <translation>作成バージョンとメジャー + マイナーバージョンが一致する Illustrator.app で開く</translation>
    </message>
    <message>
        <source>Localized.kLabe_Prefs2</source>
        <translation>作成バージョンとメジャーバージョンが一致する Illustrator.app で開く</translation>
    </message>
    <message>
        <source>Localized.kLabe_Prefs0</source>
        <translation>Illustrator 書類を開く条件：</translation>
    </message>
    <message>
        <source>Localized.kInfoCheck0</source>
        <translation>上位バージョンで開くことを許可</translation>
    </message>
    <message>
        <source>Localized.kInfoCheck1</source>
        <translation>保存バージョンで開くことを許可</translation>
    </message>
    <message>
        <source>Localized.kInfoCheck2</source>
        <translation>終了ボタンを有効にする</translation>
    </message>
    <message>
        <source>Localized.kLabe_Prefs3</source>
        <translation>書類を開かずに、常に情報ウインドウを表示する</translation>
    </message>
    <message>
        <source>Localized.kLabel_SavedVersion</source>
        <translation>保存：</translation>
    </message>
    <message>
        <source>Localized.kQuitVorn</source>
        <translation>Vorn Ai を終了</translation>
    </message>
    <message>
        <source>Localized.kNotBoot</source>
        <translation>起動しない</translation>
    </message>
    <message>
        <source>Localized.kCapIgnoreWarning</source>
        <translation>警告を無視</translation>
    </message>
    <message>
        <source>Localized.kCapMoreInDesignAreBooted</source>
        <translation>続けると複数の Illustrator が起動した状態になります。</translation>
    </message>
    <message>
        <source>Localized.kCapRecommendNotOpenNow</source>
        <translation>起動する Illustrator は、できるだけ 1 つだけにしてください。</translation>
    </message>
    <message>
        <source>Localized.kWillBoot</source>
        <translation>起動予定</translation>
    </message>
    <message>
        <source>Localized.kCancelBoot</source>
        <translation>起動を取り消す</translation>
    </message>
    <message>
        <source>Localized.kLabel_LimitingReadSize</source>
        <translation>読み込みサイズの制限：</translation>
    </message>
    <message>
        <source>Localized.kMassage_put_VornAi</source>
        <translation>Vorn Ai.app を書き込み権限のある場所に置いてください。</translation>
    </message>
    <message>
        <source>Localized.kMassage_Unable_to_import_ai_icon</source>
        <translation>.ai のアイコンを読み込めませんでした。</translation>
    </message>
    <message>
        <source>Localized.Refer_to_the_more_info</source>
        <translation>詳細情報を参照</translation>
    </message>
    <message>
        <source>Localized.kMenuPreferences</source>
        <translation>環境設定…</translation>
    </message>
    <message>
        <source>Localized.kNotificationWindowTitle</source>
        <translation>Vorn Ai - お知らせ</translation>
    </message>
    <message>
        <source>Localized.kMassage_Quit</source>
        <translation>このシステムは動作環境を満たしていないため、Vorn Ai を終了します。</translation>
    </message>
    <message>
        <source>Localized.kMassage_SystemRequirementMojave</source>
        <translation>Vorn Ai の動作環境は macOS Mojave 10.14 までです。</translation>
    </message>
    <message>
        <source>LocalizedMI.kInfo</source>
        <translation>項目</translation>
    </message>
    <message>
        <source>LocalizedMI.kValue</source>
        <translation>値</translation>
    </message>
    <message>
        <source>LocalizedMI.kMicrosecond</source>
        <translation>マイクロ秒</translation>
    </message>
    <message>
        <source>LocalizedMI.kFileName</source>
        <translation>ファイル名</translation>
    </message>
    <message>
        <source>LocalizedMI.kFinderInfo_Creator</source>
        <translation>Finder 情報：クリエータ</translation>
    </message>
    <message>
        <source>LocalizedMI.kFinderInfo_Type</source>
        <translation>Finder 情報：ファイルタイプ</translation>
    </message>
    <message>
        <source>LocalizedMI.kResourceFork_Created</source>
        <translation>リソースフォーク：作成</translation>
    </message>
    <message>
        <source>LocalizedMI.kResourceFork_Saved</source>
        <translation>リソースフォーク：保存</translation>
    </message>
    <message>
        <source>LocalizedMI.kSeconds</source>
        <translation>秒</translation>
    </message>
    <message>
        <source>LocalizedMI.kLabel_FileSize</source>
        <translation>ファイルサイズ：</translation>
    </message>
    <message>
        <source>LocalizedMI.kCopyToClipboard</source>
        <translation>クリップボードにコピー</translation>
    </message>
    <message>
        <source>LocalizedMI.kDetectMinimum</source>
        <translation>バージョンの判定に必要な情報だけを検出</translation>
    </message>
    <message>
        <source>LocalizedMI.kLabel_Created</source>
        <translation>作成：</translation>
    </message>
    <message>
        <source>LocalizedMI.kLabel_Saved</source>
        <translation>保存：</translation>
    </message>
    <message>
        <source>LocalizedMI.kLabel_Refer_to_the_List</source>
        <translation>リストを参照</translation>
    </message>
    <message>
        <source>LocalizedMI.kDecision</source>
        <translation>判定</translation>
    </message>
    <message>
        <source>LocalizedMI.kClose</source>
        <translation>閉じる</translation>
    </message>
    <message>
        <source>LocalizedMI.kExport</source>
        <translation>書き出す…</translation>
    </message>
    <message>
        <source>LocalizedMenu.kDelete</source>
        <translation>削除</translation>
    </message>
    <message>
        <source>LocalizedMenu.kCut</source>
        <translation>カット</translation>
    </message>
    <message>
        <source>LocalizedMenu.kFile</source>
        <translation>ファイル</translation>
    </message>
    <message>
        <source>LocalizedMenu.kEdit</source>
        <translation>編集</translation>
    </message>
    <message>
        <source>LocalizedMenu.kCopy</source>
        <translation>コピー</translation>
    </message>
    <message>
        <source>LocalizedMenu.kPaste</source>
        <translation>ペースト</translation>
    </message>
    <message>
        <source>LocalizedMenu.kHelp</source>
        <translation>ヘルプ</translation>
    </message>
    <message>
        <source>LocalizedMenu.kSelectAll</source>
        <translation>すべてを選択</translation>
    </message>
    <message>
        <source>LocalizedMenu.kQuit</source>
        <translation>終了</translation>
    </message>
    <message>
        <source>LocalizedMenu.kFileClose</source>
        <translation>閉じる</translation>
    </message>
    <message>
        <source>LocalizedMenu.kWindow</source>
        <translation>ウインドウ</translation>
    </message>
    <message>
        <source>LocalizedMenu.kMinimize</source>
        <translation>しまう</translation>
    </message>
    <message>
        <source>LocalizedMenu.kZoom</source>
        <translation>拡大/縮小</translation>
    </message>
    <message>
        <source>LocalizedMenu.kBringAllToFront</source>
        <translation>すべてを手前に移動</translation>
    </message>
    <message>
        <source>LocalizedMenu.kLocal</source>
        <translation>ja</translation>
    </message>
    <message>
        <source>MyGlobal.kNotDetected</source>
        <translation>-- 読み込みサイズの制限により検出されませんでした --</translation>
    </message>
    <message>
        <source>MyGlobal.kDetectInfo</source>
        <translation>情報を検出</translation>
    </message>
    <message>
        <source>MyGlobal.kDetect_Info_without_Limiting_Read_Size</source>
        <translation>読み込みサイズを制限せずに情報を検出</translation>
    </message>
    <message>
        <source>Localized.kMassage_PrefsNotAFile</source>
        <translation>環境設定ファイル「%1」は通常のファイルではありません。</translation>
    </message>
    <message>
        <source>Localized.kMassage_PrefsTooLarge</source>
        <translation>環境設定ファイル「%1」は 1 MB を超えています。</translation>
    </message>
    <message>
        <source>Localized.kMassage_PrefsInitialValues</source>
        <translation>Vorn Ai は初期設定で動作し、このファイルは変更しません。</translation>
    </message>
    <message>
        <source>LocalizedMI.kSaveFilter_Text</source>
        <translation>テキスト</translation>
    </message>
    <message>
        <source>LocalizedMI.kSaveFilter_AllFiles</source>
        <translation>すべてのファイル</translation>
    </message>
    <message>
        <source>Localized.kMassage_Defect2200</source>
        <translation>危険！&#13;Illustrator CC 2018 v22.0.0 が&#13;インストールされています</translation>
    </message>
    <message>
        <source>Localized.kMassage_Defect2200_Explanation</source>
        <translation>v22.0.0 には深刻なバグがあります。&#13;すぐにアップデートしてください。</translation>
    </message>
    <message>
        <source>Localized.kMassage_Defect2100</source>
        <translation>危険！&#13;Illustrator CC 2017 v%1 が&#13;インストールされています</translation>
    </message>
    <message>
        <source>Localized.kMassage_Defect2100_Explanation</source>
        <translation>v%1 には特色名の文字化けを誘発する不具合があります。&#13;すぐにアップデートしてください。</translation>
    </message>
    <message>
        <source>Localized.kMassage_Defect2531</source>
        <translation>危険！&#13;Illustrator CC 2021 v25.3.1 が&#13;インストールされています</translation>
    </message>
    <message>
        <source>Localized.kMassage_Defect2531_Explanation</source>
        <translation>v25.3.1 には深刻なバグがあります。&#13;このバージョンを使わないでください。</translation>
    </message>
    <message>
        <source>Localized.kMassage_CouldNotStart</source>
        <translation>%1 を起動できませんでした。</translation>
    </message>
    <message>
        <source>Localized.kMassage_OneDocumentNotOpened</source>
        <translation>1 個の書類は開かれていません。</translation>
    </message>
    <message>
        <source>Localized.kMassage_DocumentsNotOpened</source>
        <translation>%1 個の書類は開かれていません。</translation>
    </message>
    <message>
        <source>Localized.kMassage_UnexpectedError</source>
        <translation>予期しないエラーが発生しました。</translation>
    </message>
    <message>
        <source>Localized.kMassage_DocumentNotHandled</source>
        <translation>書類 “%1” を処理できませんでした。</translation>
    </message>
    <message>
        <source>Localized.kMassage_OtherDocumentsGoOn</source>
        <translation>残りの書類の処理を続けます。</translation>
    </message>
    <message>
        <source>Localized.kMassage_ImportIcons</source>
        <translation>インストールされている Illustrator.app から&#13;ファイルアイコンを取り込みます。</translation>
    </message>
    <message>
        <source>Localized.kMassage_ImportIcons_Explanation</source>
        <translation>この処理は必要に応じて実行されます。</translation>
    </message>
    <message>
        <source>Localized.kMassage_LaunchNoProgram</source>
        <translation>アプリケーションの Info.plist に起動するプログラムがありません。</translation>
    </message>
    <message>
        <source>Localized.kMassage_LaunchInvalidProgram</source>
        <translation>アプリケーションの Info.plist のプログラム名が不正です。</translation>
    </message>
    <message>
        <source>Localized.kMassage_LaunchProgramMissing</source>
        <translation>アプリケーションのプログラムが見つかりません。</translation>
    </message>
    <message>
        <source>Localized.kMassage_LaunchNotExecutable</source>
        <translation>アプリケーションのプログラムを実行できません。</translation>
    </message>
    <message>
        <source>Localized.kMassage_LaunchFailed</source>
        <translation>アプリケーションを起動できませんでした：%1</translation>
    </message>
    <message>
        <source>Localized.kMassage_LaunchAppMissing</source>
        <translation>アプリケーションが見つかりません。</translation>
    </message>
    <message>
        <source>Localized.kMassage_LaunchNoLauncher</source>
        <translation>アプリケーションを起動する手段がありません。</translation>
    </message>
    <message>
        <source>Localized.kLabel_AboutVersion</source>
        <translation>バージョン %1 (%2)</translation>
    </message>
    <message>
        <source>Localized.kIdleHint</source>
        <translation>Illustrator や EPS の書類をここにドロップするか、Vorn Ai で開いてください。書類は作成したバージョンの Illustrator で開かれます。</translation>
    </message>
    <message>
        <source>LocalizedMI.kMassage_ExportFailed</source>
        <translation>リストを書き出せませんでした。</translation>
    </message>
    <message>
        <source>LocalizedMI.kMassage_NotOverDocument</source>
        <translation>書類そのものに上書きすることはできません。別の名前を選んでください。</translation>
    </message>
    <message>
        <source>LocalizedMI.kMassage_Unreadable</source>
        <translation>書類を読み込めませんでした。</translation>
    </message>
    <message>
        <source>LocalizedMenu.kAboutApp</source>
        <translation>%1 について</translation>
    </message>
    <message>
        <source>Localized.kBubble_Defect2531</source>
        <translation>このファイルは 2021（%1）で保存されています。&#13;慎重な取り扱いが必要です。</translation>
    </message>
    <message>
        <source>Localized.kBubble_Defect2200</source>
        <translation>このファイルは CC 2018（%1）で保存されています。&#13;慎重な取り扱いが必要です。</translation>
    </message>
    <message>
        <source>Localized.kBubble_Defect2100</source>
        <translation>このファイルは CC 2017（%1）で保存されています。&#13;特色名の文字化けに注意が必要です。</translation>
    </message>
    <message>
        <source>Localized.kBubble_NoMinorVersionMatch</source>
        <translation>マイナーバージョンが一致している&#13;Illustrator.app がありません</translation>
    </message>
    <message>
        <source>Localized.kBubble_NoMajorVersionMatch</source>
        <translation>同じメジャーバージョンの&#13;Illustrator.app がありません</translation>
    </message>
    <message>
        <source>Localized.kBubble_OtherVersionRunning</source>
        <translation>別バージョンの Illustrator.app が&#13;起動しています</translation>
    </message>
    <message>
        <source>Localized.kBubble_NoAccurateVersion</source>
        <translation>正確なバージョン情報を&#13;検出できません</translation>
    </message>
    <message>
        <source>Localized.kBubble_SavedDown</source>
        <translation>バージョンダウン保存&#13;されています</translation>
    </message>
    <message>
        <source>Localized.kBubble_NotIllustratorFile</source>
        <translation>Illustrator ファイル&#13;ではありません</translation>
    </message>
    <message>
        <source>Localized.kBubble_NotDetectedWithinReadSize</source>
        <translation>読込サイズ制限により&#13;検出できなかった情報があります</translation>
    </message>
    <message>
        <source>Localized.kOpenWith</source>
        <translation>%1 で開く</translation>
    </message>
    <message>
        <source>Localized.kQuitApp</source>
        <translation>%1 を終了</translation>
    </message>
    <message>
        <source>Localized.kMassage_NotOpenedIn</source>
        <translation>%1 で書類を開けませんでした。</translation>
    </message>
    <message>
        <source>Localized.kMassage_NoDisplay</source>
        <translation>Vorn Ai を表示するディスプレイがありません。
仮想 X サーバで実行してください（xvfb-run、パッケージ xvfb に含まれます）：
    %2xvfb-run -a %1 書類…
ウインドウシステムなしで実行することもできます（ウインドウには応答できません）：
    QT_QPA_PLATFORM=offscreen %1 書類…</translation>
    </message>
    <message>
        <source>Localized.kMassage_DisplayRefused</source>
        <translation>ディスプレイ %1 は Vorn Ai の接続を拒否しました。
X サーバは、自分の鍵を示したプログラムだけを受け入れます。プログラムはその鍵を XAUTHORITY が指すファイルから、XAUTHORITY が設定されていなければ ~/.Xauthority から読みます。ここでは「%2」です。su や sudo の後では、それが別のユーザのファイルであったり、存在しなかったりします。ディスプレイを起動したユーザのファイルで、このユーザが読めるものを指定してください：
    XAUTHORITY=/home/USER/.Xauthority %3 書類…</translation>
    </message>
    <message>
        <source>Localized.kMassage_PrefsNotSaved</source>
        <translation>環境設定を「%1」に保存できませんでした。</translation>
    </message>
    <message>
        <source>Localized.kMassage_PrefsChangesLost</source>
        <translation>今回変更した環境設定は失われます。</translation>
    </message>
    <message>
        <source>Localized.kMassage_PrefsNoPermission</source>
        <translation>そこに書き込む権限がありません。</translation>
    </message>
    <message>
        <source>Localized.kMassage_PrefsReadOnlyDisk</source>
        <translation>保存先のディスクは読み出し専用です。</translation>
    </message>
    <message>
        <source>Localized.kMassage_PrefsDiskFull</source>
        <translation>保存先のディスクに空きがありません。</translation>
    </message>
    <message>
        <source>Localized.kMassage_PrefsNotAFolder</source>
        <translation>パスの途中にフォルダでない項目があります。</translation>
    </message>
    <message>
        <source>Localized.kMassage_PrefsLockInUse</source>
        <translation>ロックファイル「%1」がほかのプログラムに使用されています。</translation>
    </message>
    <message>
        <source>Localized.kMassage_PrefsSystemReason</source>
        <translation>システムからの報告：%1。</translation>
    </message>
    <message>
        <source>Localized.kMassage_PrefsUnknownReason</source>
        <translation>原因はわかりません。</translation>
    </message>
    <message>
        <source>Localized.kMassage_PrefsSavedNotSynced</source>
        <translation>環境設定を「%1」に保存しましたが、失われるおそれがあります。</translation>
    </message>
    <message>
        <source>Localized.kMassage_PrefsMayBeUndone</source>
        <translation>今回変更した環境設定は保存されていますが、停電などで電源が切れると元に戻る可能性があります。</translation>
    </message>
    <message>
        <source>Localized.kMassage_IsAPackage</source>
        <translation>パッケージです（書類ではありません）</translation>
    </message>
    <message>
        <source>Localized.kMassage_NotARegularFile</source>
        <translation>通常のファイルではありません</translation>
    </message>
    <message>
        <source>Localized.kMassage_XmpReaderUnusable</source>
        <translation>XMP リーダー「%1」を使用できません。</translation>
    </message>
    <message>
        <source>Localized.kMassage_XmpReaderNotStarted</source>
        <translation>起動できませんでした：%1。</translation>
    </message>
    <message>
        <source>Localized.kMassage_XmpReaderExited</source>
        <translation>起動してすぐに終了しました（終了コード %1）。</translation>
    </message>
    <message>
        <source>Localized.kMassage_XmpReaderKilled</source>
        <translation>起動してすぐに終了しました（シグナル %1）。</translation>
    </message>
    <message>
        <source>Localized.kMassage_XmpReaderSetUpFailed</source>
        <translation>制限または XMP ツールキットを設定できませんでした。</translation>
    </message>
    <message>
        <source>Localized.kMassage_XmpReaderSilent</source>
        <translation>%1 秒以内に準備ができたことを知らせませんでした。</translation>
    </message>
    <message>
        <source>Localized.kMassage_XmpReaderNotTheReader</source>
        <translation>XMP リーダーの応答ではありません。別のプログラムです。</translation>
    </message>
    <message>
        <source>Localized.kMassage_XmpReaderGoingOn</source>
        <translation>Vorn Ai を再び起動するまで、書類は XMP ツールキットを使わずに読み込まれます。ツールキットでしか見つからない CreatorTool は空のままになります。</translation>
    </message>
    <message>
        <source>Localized.kMassage_XmpReaderGoingOnThisRun</source>
        <translation>この実行が終わるまで、書類は XMP ツールキットを使わずに読み込まれます。ツールキットでしか見つからない CreatorTool は空のままになります。</translation>
    </message>
    <message>
        <source>Localized.kMassage_RuntimeFolderNotUsed</source>
        <translation>XDG_RUNTIME_DIR が指すランタイムフォルダ「%1」は使用しません：%2。代わりにフォルダ「%3」を使用します。</translation>
    </message>
    <message>
        <source>Localized.kMassage_RuntimeFolderNoneUsable</source>
        <translation>XDG_RUNTIME_DIR が指すランタイムフォルダ「%1」は使用しません：%2。代わりのフォルダ「%3」も使用できません：%4。</translation>
    </message>
    <message>
        <source>Localized.kMassage_RuntimeFolderFallbackUnusable</source>
        <translation>XDG_RUNTIME_DIR が設定されておらず、代わりのフォルダ「%1」もランタイムフォルダとして使用できません：%2。</translation>
    </message>
    <message>
        <source>Localized.kMassage_RuntimeFolder_CannotBeMade</source>
        <translation>作成できません（%1）</translation>
    </message>
    <message>
        <source>Localized.kMassage_RuntimeFolder_Link</source>
        <translation>シンボリックリンクです</translation>
    </message>
    <message>
        <source>Localized.kMassage_RuntimeFolder_NotAFolder</source>
        <translation>フォルダではありません</translation>
    </message>
    <message>
        <source>Localized.kMassage_RuntimeFolder_SomeoneElses</source>
        <translation>所有者が %2 ではなく %1 です</translation>
    </message>
    <message>
        <source>Localized.kMassage_RuntimeFolder_NotPrivate</source>
        <translation>アクセス権が 0700 ではなく %1 です</translation>
    </message>
</context>
</TS>
