<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="ru_RU">
<context>
    <name>AboutBox</name>
    <message>
        <source>О программе...</source>
        <translation>About...</translation>
    </message>
    <message>
        <source>Версия 0.03</source>
        <translation>Version 0.03</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Пишите</source>
        <translation>Write to us</translation>
    </message>
    <message>
        <source>Заходите</source>
        <translation>Come and visit</translation>
    </message>
    <message>
        <source>Релиз от 3 декабря 1999</source>
        <translation>Released on 3 December 1999</translation>
    </message>
    <message>
        <source>Это сама TREBO</source>
        <translation>This is TREBO herself</translation>
    </message>
</context>
<context>
    <name>DriveMarks</name>
    <message>
        <source>Диск %1 был отмечен для папки %2, а теперь это папка %3. Он не очищается, пока его не отметят снова.</source>
        <translation>Drive %1 was checked for the folder %2, but now it is the folder %3. It is not cleaned until it is checked again.</translation>
    </message>
    <message>
        <source>Диск %1 был отмечен для папки %2, а теперь это %3 через ссылку другого пользователя. Он не очищается.</source>
        <translation>Drive %1 was checked for the folder %2, but now it is %3, reached through another user&apos;s link. It is not cleaned.</translation>
    </message>
    <message>
        <source>(не записана)</source>
        <translation>(not recorded)</translation>
    </message>
</context>
<context>
    <name>Drives</name>
    <message>
        <source>неверный элемент &quot;%1&quot; (нужно БУКВА=/папка)</source>
        <translation>invalid item &quot;%1&quot; (expected LETTER=/folder)</translation>
    </message>
    <message>
        <source>диск %1: задан дважды</source>
        <translation>drive %1: given twice</translation>
    </message>
    <message>
        <source>корень диска %1: должен быть абсолютным путём</source>
        <translation>the root of drive %1: must be an absolute path</translation>
    </message>
    <message>
        <source>не задан ни один диск</source>
        <translation>no drive given</translation>
    </message>
    <message>
        <source>ZIRUDA_DRIVES: %1; диски не подключены</source>
        <translation>ZIRUDA_DRIVES: %1; no drives connected</translation>
    </message>
</context>
<context>
    <name>HelpWindow</name>
    <message>
        <source>Command string options (sic!)</source>
        <translation>Command string options (sic!)</translation>
    </message>
    <message>
        <source>I&apos;m read it</source>
        <translation>I&apos;m read it</translation>
    </message>
    <message>
        <source>Usage:  ZIRUDA [options], where</source>
        <translation>Usage:  ZIRUDA [options], where</translation>
    </message>
    <message>
        <source>-? - this help</source>
        <translation>-? - this help</translation>
    </message>
    <message>
        <source>-T - clear TEMP dir</source>
        <translation>-T - clear TEMP dir</translation>
    </message>
    <message>
        <source>-E - batch erase TEMP filez</source>
        <translation>-E - batch erase TEMP filez</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>&amp;Работа</source>
        <translation>&amp;Work</translation>
    </message>
    <message>
        <source>Поиск</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>Очистка</source>
        <translation>Cleaning</translation>
    </message>
    <message>
        <source>Выход</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>Опции</source>
        <translation>Options</translation>
    </message>
    <message>
        <source>Настройки</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Помощь</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>О программе...</source>
        <translation>About...</translation>
    </message>
    <message>
        <source>Уборка мусора</source>
        <translation>Junk cleaning</translation>
    </message>
    <message>
        <source>Очистить папку временных файлов</source>
        <translation>Empty the temporary folder</translation>
    </message>
    <message>
        <source>Остановить очистку</source>
        <translation>Stop the cleaning</translation>
    </message>
    <message>
        <source>Диски</source>
        <translation>Drives</translation>
    </message>
    <message>
        <source>Отмеченные диски проходят поиск и очистку</source>
        <translation>The checked drives are searched and cleaned</translation>
    </message>
    <message>
        <source>Отчет</source>
        <translation>Report</translation>
    </message>
    <message>
        <source>Строка состояния</source>
        <translation>Status line</translation>
    </message>
    <message>
        <source>Извините, но в данной версии помощь все еще отсутствует!</source>
        <translation>Sorry, but this version still has no help!</translation>
    </message>
</context>
<context>
    <name>MessageBoxes</name>
    <message>
        <source>&amp;Да</source>
        <translation>&amp;Yes</translation>
    </message>
    <message>
        <source>&amp;Нет</source>
        <translation>&amp;No</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>Информация</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>Нет: файл остаётся</source>
        <translation>No: the file stays</translation>
    </message>
    <message>
        <source>Нет</source>
        <translation>No</translation>
    </message>
</context>
<context>
    <name>Pass</name>
    <message numerus="yes">
        <source> мешок  мусора.</source>
        <translation>
            <numerusform> bag of junk.  </numerusform>
            <numerusform> bags of junk. </numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source> мешка  мусора.</source>
        <translation>
            <numerusform> bag of junk.  </numerusform>
            <numerusform> bags of junk. </numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source> мешков мусора.</source>
        <translation>
            <numerusform> bag of junk.  </numerusform>
            <numerusform> bags of junk. </numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>каталог</source>
        <translation>
            <numerusform>folder</numerusform>
            <numerusform>folders</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>каталога</source>
        <translation>
            <numerusform>folder</numerusform>
            <numerusform>folders</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>каталогов</source>
        <translation>
            <numerusform>folder</numerusform>
            <numerusform>folders</numerusform>
        </translation>
    </message>
    <message>
        <source>&quot;Вот Герман близится, а полночи все нет...&quot;</source>
        <translation>&quot;Here comes Herman, and still no midnight...&quot;</translation>
    </message>
    <message>
        <source>&quot;Дамовая Пика&quot;</source>
        <translation>&quot;The Queen of Spades&quot;</translation>
    </message>
    <message>
        <source>Что мне искать, какие файлы?</source>
        <translation>What shall I look for, which files?</translation>
    </message>
    <message>
        <source>И что же я должен проверять?</source>
        <translation>And what am I supposed to check?</translation>
    </message>
    <message>
        <source>Вы хотите остановить очистку?</source>
        <translation>Do you want to stop the cleaning?</translation>
    </message>
    <message>
        <source> И Т О Г И </source>
        <translation> T O T A L S </translation>
    </message>
    <message>
        <source>Убрал: </source>
        <translation>Removed: </translation>
    </message>
    <message>
        <source>Нашел: </source>
        <translation>Found: </translation>
    </message>
    <message>
        <source>-=[Диск %1]=- </source>
        <translation>-=[Drive %1]=- </translation>
    </message>
    <message>
        <source>Прошел: %1 %2</source>
        <translation>Walked: %1 %2</translation>
    </message>
    <message>
        <source>  Размер: </source>
        <translation>  Size: </translation>
    </message>
    <message>
        <source>-!!!- Вызовите уборку -!!!-</source>
        <translation>-!!!- Call the cleaning -!!!-</translation>
    </message>
    <message>
        <source> ПРЕРВАНО ПОЛЬЗОВАТЕЛЕМ </source>
        <translation> STOPPED BY THE USER </translation>
    </message>
    <message>
        <source>Удаляю: </source>
        <translation>Deleting: </translation>
    </message>
    <message>
        <source>Ошибка удаления: </source>
        <translation>Deletion error: </translation>
    </message>
    <message>
        <source>Вы хотите удалить файл
<byte value="xd"/>&quot;%1&quot;?</source>
        <translation>Do you want to delete the file
<byte value="xd"/>&quot;%1&quot;?</translation>
    </message>
</context>
<context>
    <name>Purge</name>
    <message>
        <source>***** ОШИБКА БЕЗОПАСНОСТИ!!! *****</source>
        <translation>***** SECURITY ERROR!!! *****</translation>
    </message>
    <message>
        <source>Не найден каталог временных файлов!</source>
        <translation>The temporary folder was not found!</translation>
    </message>
    <message>
        <source>ВНИМАНИЕ!</source>
        <translation>ATTENTION!</translation>
    </message>
    <message>
        <source>Содержимое папки [ %1 ] будет полностью удалено!</source>
        <translation>The contents of the folder [ %1 ] will be deleted entirely!</translation>
    </message>
    <message>
        <source>Вы хотите продолжить?</source>
        <translation>Do you want to go on?</translation>
    </message>
</context>
<context>
    <name>PurgeSummary</name>
    <message>
        <source>Отчет</source>
        <translation>Report</translation>
    </message>
    <message>
        <source>Убрано:</source>
        <translation>Removed:</translation>
    </message>
    <message>
        <source>Папок :</source>
        <translation>Folders:</translation>
    </message>
    <message>
        <source>Файлов:</source>
        <translation>Files:  </translation>
    </message>
    <message>
        <source>Угу!</source>
        <translation>Uh-huh!</translation>
    </message>
    <message>
        <source>Не убрано:</source>
        <translation>Not removed:</translation>
    </message>
    <message>
        <source>Размер:</source>
        <translation>Size:   </translation>
    </message>
</context>
<context>
    <name>SettingsDialog</name>
    <message>
        <source>Настройки</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Введите типы файлов, которые вам не нужны</source>
        <translation>Enter the types of files you do not need</translation>
    </message>
    <message>
        <source>Отметьте галочкой, какие удалять</source>
        <translation>Check the ones to delete</translation>
    </message>
    <message>
        <source>Типы файлов</source>
        <translation>File types</translation>
    </message>
    <message>
        <source>Добавить</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>Удалить</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>Применить</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>Отмена</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>показывать заставку</source>
        <translation>show the splash</translation>
    </message>
    <message>
        <source>Показ заставки во время запуска</source>
        <translation>Show the splash at start-up</translation>
    </message>
    <message>
        <source>слежение за отчетом</source>
        <translation>follow the report</translation>
    </message>
    <message>
        <source>Прокручивать отчет</source>
        <translation>Scroll the report</translation>
    </message>
    <message>
        <source>предупреждать об</source>
        <translation>warn before</translation>
    </message>
    <message>
        <source>очистке TMP</source>
        <translation>emptying TMP</translation>
    </message>
    <message>
        <source>подтверждать удаление</source>
        <translation>confirm deletion</translation>
    </message>
    <message>
        <source>Подтверждать удаление каждого удаляемого файла</source>
        <translation>Confirm the deletion of every file</translation>
    </message>
    <message>
        <source> - Автоматизация - </source>
        <translation> - Automation - </translation>
    </message>
    <message>
        <source>Выполняется очистка при запуске Windows</source>
        <translation>Cleaning runs at logon</translation>
    </message>
    <message>
        <source>автоуборка файлов</source>
        <translation>auto-clean files</translation>
    </message>
    <message>
        <source>автоочистка TMP</source>
        <translation>auto-empty TMP</translation>
    </message>
    <message>
        <source>Вы что, с ума сошли - удалять файлы по маске [%1] ??!</source>
        <translation>Are you out of your mind - deleting files by the mask [%1] ??!</translation>
    </message>
</context>
</TS>
