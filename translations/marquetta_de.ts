<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE" sourcelanguage="en">
<context>
    <name>marquetta::Batch</name>
    <message>
        <source>%1 is not processed: it is the same picture as %2.</source>
        <translation>%1 wird nicht bearbeitet: Es ist dasselbe Bild wie %2.</translation>
    </message>
    <message>
        <source>%1 is not processed: it would overwrite %2, the result of %3.</source>
        <translation>%1 wird nicht bearbeitet: Es würde %2 überschreiben, das Ergebnis von %3.</translation>
    </message>
    <message>
        <source>JPEG image file (*.jpg)|*.jpg</source>
        <translation>JPEG-Bilddatei (*.jpg)|*.jpg</translation>
    </message>
    <message>
        <source>JPEG image file (*.jpeg)|*.jpeg</source>
        <translation>JPEG-Bilddatei (*.jpeg)|*.jpeg</translation>
    </message>
    <message>
        <source>Bitmaps (*.bmp)|*.bmp</source>
        <translation>Bitmaps (*.bmp)|*.bmp</translation>
    </message>
    <message>
        <source>PNG (*.png)|*.png</source>
        <translation>PNG (*.png)|*.png</translation>
    </message>
    <message>
        <source>PDF (*.pdf)|*.pdf</source>
        <translation>PDF (*.pdf)|*.pdf</translation>
    </message>
    <message>
        <source>WebP (*.webp)|*.webp</source>
        <translation>WebP (*.webp)|*.webp</translation>
    </message>
    <message>
        <source>WebP lossless (*.webp)|*.webp</source>
        <translation>WebP verlustfrei (*.webp)|*.webp</translation>
    </message>
    <message>
        <source>AVIF (*.avif)|*.avif</source>
        <translation>AVIF (*.avif)|*.avif</translation>
    </message>
    <message>
        <source>Stamp it under a new name (&quot;Make backup&quot; or another format) to keep the original.</source>
        <translation>Stempeln Sie es unter einem neuen Namen („Sicherung anlegen“ oder ein anderes Format), um das Original zu behalten.</translation>
    </message>
    <message>
        <source>Not enough memory to stamp &quot;%1&quot;.</source>
        <translation>Nicht genug Speicher, um „%1“ zu stempeln.</translation>
    </message>
    <message>
        <source> bytes</source>
        <translation> Byte</translation>
    </message>
    <message>
        <source> Kb</source>
        <translation> KB</translation>
    </message>
    <message>
        <source> Mb</source>
        <translation> MB</translation>
    </message>
    <message>
        <source> Gb</source>
        <translation> GB</translation>
    </message>
    <message>
        <source> Tb</source>
        <translation> TB</translation>
    </message>
    <message>
        <source>Re-encode at quality 100</source>
        <translation>Neu kodieren mit Qualität 100</translation>
    </message>
    <message>
        <source>Exact: untouched areas kept bit for bit</source>
        <translation>Exakt: unberührte Bereiche bitgenau erhalten</translation>
    </message>
    <message>
        <source>Keep the source&apos;s quality</source>
        <translation>Qualität der Quelle beibehalten</translation>
    </message>
    <message>
        <source>%1 is not processed: it would overwrite %2, another source of this run.</source>
        <translation>%1 wird nicht bearbeitet: Es würde %2 überschreiben, eine andere Quelle dieses Laufs.</translation>
    </message>
    <message>
        <source>%1 is not processed: it would overwrite %2, an existing picture that is not its result.</source>
        <translation>%1 wird nicht bearbeitet: Es würde %2 überschreiben, ein vorhandenes Bild, das nicht sein Ergebnis ist.</translation>
    </message>
    <message>
        <source>The folder &quot;%1&quot; for the results cannot be made: %2.</source>
        <translation>Der Ordner „%1“ für die Ergebnisse kann nicht angelegt werden: %2.</translation>
    </message>
    <message>
        <source>the current folder</source>
        <translation>dem aktuellen Ordner</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not processed: it lies outside %2, so its result would not be written under the output folder &quot;%3&quot;.</source>
        <translation>„%1“ wird nicht bearbeitet: Es liegt nicht unter %2, sein Ergebnis läge also nicht im Ausgabeordner „%3“.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is a symbolic link: results are not written through links inside the output folder.</source>
        <translation>„%1“ ist eine symbolische Verknüpfung: Ergebnisse werden nicht durch Verknüpfungen im Ausgabeordner geschrieben.</translation>
    </message>
    <message>
        <source>*.webp (lossless)</source>
        <translation>*.webp (verlustfrei)</translation>
    </message>
</context>
<context>
    <name>marquetta::BatchRun</name>
    <message>
        <source>Cannot stamp &quot;%1&quot;: %2</source>
        <translation>„%1“ kann nicht gestempelt werden: %2</translation>
    </message>
    <message>
        <source>Marquetta (%1 of %2 processed)</source>
        <translation>Marquetta (%1 von %2 bearbeitet)</translation>
    </message>
    <message>
        <source>%1 selected picture(s) will be skipped: their results would overwrite other pictures or the results of pictures before them.</source>
        <translation>%1 ausgewählte(s) Bild(er) werden übersprungen: Ihre Ergebnisse würden andere Bilder oder die Ergebnisse vorheriger Bilder überschreiben.</translation>
    </message>
    <message>
        <source>Choose the folder for the results in the batch settings, or write them beside the sources.</source>
        <translation>Wählen Sie in den Einstellungen der Stapelverarbeitung den Ordner für die Ergebnisse, oder schreiben Sie sie neben die Quellen.</translation>
    </message>
    <message>
        <source>The text holds names in braces that are no variable; they are drawn as written: %1</source>
        <translation>Der Text enthält Namen in geschweiften Klammern, die keine Variablen sind; sie werden so gezeichnet, wie sie geschrieben sind: %1</translation>
    </message>
</context>
<context>
    <name>marquetta::ErrorBoundary</name>
    <message>
        <source>Not enough memory.</source>
        <translation>Nicht genug Speicher.</translation>
    </message>
</context>
<context>
    <name>marquetta::Export</name>
    <message>
        <source>%1 is damaged: %2</source>
        <translation>%1 ist beschädigt: %2</translation>
    </message>
    <message>
        <source>Not enough memory to check %1</source>
        <translation>Nicht genug Speicher, um %1 zu prüfen</translation>
    </message>
    <message>
        <source>Cannot create a temporary file in &quot;%1&quot;: %2</source>
        <translation>In „%1“ kann keine temporäre Datei angelegt werden: %2</translation>
    </message>
    <message>
        <source>&quot;%1&quot; cannot be created.</source>
        <translation>„%1“ kann nicht angelegt werden.</translation>
    </message>
    <message>
        <source>Writing &quot;%1&quot; failed; an earlier file of that name is kept.</source>
        <translation>Das Schreiben von „%1“ ist fehlgeschlagen; eine frühere Datei dieses Namens bleibt erhalten.</translation>
    </message>
    <message>
        <source>Not enough memory to write &quot;%1&quot;</source>
        <translation>Nicht genug Speicher, um „%1“ zu schreiben</translation>
    </message>
    <message>
        <source>&quot;%1&quot; could not be written.</source>
        <translation>„%1“ konnte nicht geschrieben werden.</translation>
    </message>
    <message>
        <source>PDF creation completed!</source>
        <translation>PDF-Erstellung abgeschlossen!</translation>
    </message>
    <message>
        <source>Error write to PDF!</source>
        <translation>Fehler beim Schreiben der PDF-Datei!</translation>
    </message>
    <message>
        <source>Impossible sort files!</source>
        <translation>Die Dateien können nicht sortiert werden!</translation>
    </message>
    <message>
        <source>Problem with insertion image!</source>
        <translation>Problem beim Einfügen des Bildes!</translation>
    </message>
    <message>
        <source>Error write to PNG format.</source>
        <translation>Fehler beim Schreiben im PNG-Format.</translation>
    </message>
    <message>
        <source>The stamped picture cannot be embedded in &quot;%1&quot;.</source>
        <translation>Das gestempelte Bild kann nicht in „%1“ eingebettet werden.</translation>
    </message>
    <message>
        <source>The stamped JPEG &quot;%1&quot; is written beside it.</source>
        <translation>Das gestempelte JPEG „%1“ ist daneben geschrieben.</translation>
    </message>
    <message>
        <source>Writing &quot;%1&quot; failed; no file of that name was written.</source>
        <translation>Das Schreiben von „%1“ ist fehlgeschlagen; unter diesem Namen wurde keine Datei geschrieben.</translation>
    </message>
</context>
<context>
    <name>marquetta::LayoutEffectsPage</name>
    <message>
        <source>Size relative to the picture</source>
        <translation>Größe relativ zum Bild</translation>
    </message>
    <message>
        <source>Chooses the font size for each picture so that the text, outline included, is this share of the picture&apos;s width; the X and Y offsets then count in percent of the picture.</source>
        <translation>Wählt die Schriftgröße für jedes Bild so, dass der Text mit Umriss diesen Anteil der Bildbreite einnimmt; die X- und Y-Versätze zählen dann in Prozent des Bildes.</translation>
    </message>
    <message>
        <source> %</source>
        <translation> %</translation>
    </message>
    <message>
        <source>Width of the text in percent of the picture&apos;s width</source>
        <translation>Breite des Textes in Prozent der Bildbreite</translation>
    </message>
    <message>
        <source>Rotate around the text&apos;s centre</source>
        <translation>Um die Textmitte drehen</translation>
    </message>
    <message>
        <source>Turns the text about its own centre, which stays where the unturned text would be, instead of about the picture&apos;s top-left corner.</source>
        <translation>Dreht den Text um seine eigene Mitte, die dort bleibt, wo der ungedrehte Text wäre, statt um die linke obere Ecke des Bildes.</translation>
    </message>
    <message>
        <source>Repeat over the whole picture</source>
        <translation>Über das ganze Bild wiederholen</translation>
    </message>
    <message>
        <source>Repeats the mark in rows and columns over the whole picture; the angle turns the whole pattern about the picture&apos;s centre.</source>
        <translation>Wiederholt das Wasserzeichen in Zeilen und Spalten über das ganze Bild; der Winkel dreht das ganze Muster um die Bildmitte.</translation>
    </message>
    <message>
        <source>Space between the copies, in percent of the mark&apos;s size</source>
        <translation>Abstand zwischen den Kopien in Prozent der Größe des Wasserzeichens</translation>
    </message>
    <message>
        <source>Shift every second row</source>
        <translation>Jede zweite Zeile versetzen</translation>
    </message>
    <message>
        <source>Shifts every second row by half a step, like bricks</source>
        <translation>Versetzt jede zweite Zeile um einen halben Schritt, wie bei Mauersteinen</translation>
    </message>
    <message>
        <source>Drop shadow</source>
        <translation>Schlagschatten</translation>
    </message>
    <message>
        <source>Draws a blurred copy of the mark under the outline and the fill</source>
        <translation>Zeichnet eine weichgezeichnete Kopie des Wasserzeichens unter Umriss und Füllung</translation>
    </message>
    <message>
        <source>How far the shadow lies to the right, in pixels</source>
        <translation>Wie weit der Schatten nach rechts liegt, in Pixeln</translation>
    </message>
    <message>
        <source>How far the shadow lies below, in pixels</source>
        <translation>Wie weit der Schatten nach unten liegt, in Pixeln</translation>
    </message>
    <message>
        <source>Blur radius of the shadow, in pixels</source>
        <translation>Weichzeichnungsradius des Schattens in Pixeln</translation>
    </message>
    <message>
        <source>Opacity of the shadow (0: invisible, 255: opaque)</source>
        <translation>Deckkraft des Schattens (0: unsichtbar, 255: deckend)</translation>
    </message>
    <message>
        <source>Red of the shadow&apos;s colour</source>
        <translation>Rotanteil der Schattenfarbe</translation>
    </message>
    <message>
        <source>Green of the shadow&apos;s colour</source>
        <translation>Grünanteil der Schattenfarbe</translation>
    </message>
    <message>
        <source>Blue of the shadow&apos;s colour</source>
        <translation>Blauanteil der Schattenfarbe</translation>
    </message>
    <message>
        <source>Expand variables</source>
        <translation>Variablen ersetzen</translation>
    </message>
    <message>
        <source>Fills in for each picture: {file}, {ext}, {folder}, {date}, {date:FORMAT}, {exif:Artist}, {exif:Copyright}, {exif:DateTimeOriginal}, {exif:TAG}, {width}, {height}, {n} (place in the batch), {br} (line break), {{ and }} (braces).</source>
        <translation>Setzt für jedes Bild ein: {file}, {ext}, {folder}, {date}, {date:FORMAT}, {exif:Artist}, {exif:Copyright}, {exif:DateTimeOriginal}, {exif:TAG}, {width}, {height}, {n} (Platz im Stapel), {br} (Zeilenumbruch), {{ und }} (Klammern).</translation>
    </message>
    <message>
        <source>Use multi-line text</source>
        <translation>Mehrzeiligen Text verwenden</translation>
    </message>
    <message>
        <source>Draws the lines below instead of the one-line text of the first page, each line aligned by the horizontal placement.</source>
        <translation>Zeichnet die Zeilen unten statt des einzeiligen Textes der ersten Seite, jede Zeile nach der waagerechten Platzierung ausgerichtet.</translation>
    </message>
    <message>
        <source>The watermark&apos;s lines; used while &quot;Use multi-line text&quot; is checked and the field is not empty</source>
        <translation>Die Zeilen des Wasserzeichens; verwendet, solange „Mehrzeiligen Text verwenden“ angekreuzt und das Feld nicht leer ist</translation>
    </message>
    <message>
        <source>Names in braces that are no variable are drawn as written</source>
        <translation>Namen in Klammern, die keine Variable sind, werden wie geschrieben gezeichnet</translation>
    </message>
    <message>
        <source>Save style ...</source>
        <translation>Stil speichern ...</translation>
    </message>
    <message>
        <source>Writes every style setting of the window into a style file</source>
        <translation>Schreibt alle Stileinstellungen des Fensters in eine Stildatei</translation>
    </message>
    <message>
        <source>Load style ...</source>
        <translation>Stil laden ...</translation>
    </message>
    <message>
        <source>Sets every style setting of the window from a style file</source>
        <translation>Setzt alle Stileinstellungen des Fensters aus einer Stildatei</translation>
    </message>
    <message>
        <source> Size and rotation </source>
        <translation> Größe und Drehung </translation>
    </message>
    <message>
        <source>Width:</source>
        <translation>Breite:</translation>
    </message>
    <message>
        <source> Tiling </source>
        <translation> Kacheln </translation>
    </message>
    <message>
        <source>Gap (%):</source>
        <translation>Abstand (%):</translation>
    </message>
    <message>
        <source> Shadow </source>
        <translation> Schatten </translation>
    </message>
    <message>
        <source>X</source>
        <translation>X</translation>
    </message>
    <message>
        <source>Y</source>
        <translation>Y</translation>
    </message>
    <message>
        <source>Blur</source>
        <translation>Weich</translation>
    </message>
    <message>
        <source>Opacity</source>
        <translation>Deckkraft</translation>
    </message>
    <message>
        <source>Red</source>
        <translation>Rot</translation>
    </message>
    <message>
        <source>Green</source>
        <translation>Grün</translation>
    </message>
    <message>
        <source>Blue</source>
        <translation>Blau</translation>
    </message>
    <message>
        <source> Text </source>
        <translation> Text </translation>
    </message>
    <message>
        <source>Unknown, drawn as written: %1</source>
        <translation>Unbekannt, wie geschrieben gezeichnet: %1</translation>
    </message>
    <message>
        <source>A picture (PNG with transparency, SVG, ...) drawn with the text as one mark; empty: no logo</source>
        <translation>Ein Bild (PNG mit Transparenz, SVG, ...), das mit dem Text zusammen als ein Wasserzeichen gezeichnet wird; leer: kein Logo</translation>
    </message>
    <message>
        <source>Where the logo goes: alone in the text&apos;s place, or on a side of the text</source>
        <translation>Wo das Logo steht: allein an der Stelle des Textes oder an einer Seite des Textes</translation>
    </message>
    <message>
        <source>Space between the logo and the text, in pixels</source>
        <translation>Abstand zwischen Logo und Text, in Pixeln</translation>
    </message>
    <message>
        <source>The logo&apos;s size, in the unit beside it</source>
        <translation>Die Größe des Logos, in der Einheit daneben</translation>
    </message>
    <message>
        <source>What the logo&apos;s size counts in: its height in pixels or in percent of the font size, or its width in percent of the picture&apos;s width</source>
        <translation>Worin die Größe des Logos zählt: seine Höhe in Pixeln oder in Prozent der Schriftgröße, oder seine Breite in Prozent der Bildbreite</translation>
    </message>
    <message>
        <source>Opacity of the logo in percent (0: invisible, 100: as the picture is)</source>
        <translation>Deckkraft des Logos in Prozent (0: unsichtbar, 100: wie das Bild ist)</translation>
    </message>
    <message>
        <source>Choose ...</source>
        <translation>Auswählen ...</translation>
    </message>
    <message>
        <source>Chooses the logo&apos;s picture file</source>
        <translation>Wählt die Bilddatei des Logos</translation>
    </message>
    <message>
        <source>Alone, in the text&apos;s place</source>
        <translation>Allein, an der Stelle des Textes</translation>
    </message>
    <message>
        <source>Left of the text</source>
        <translation>Links vom Text</translation>
    </message>
    <message>
        <source>Right of the text</source>
        <translation>Rechts vom Text</translation>
    </message>
    <message>
        <source>Above the text</source>
        <translation>Über dem Text</translation>
    </message>
    <message>
        <source>Below the text</source>
        <translation>Unter dem Text</translation>
    </message>
    <message>
        <source>pixels high</source>
        <translation>Pixel hoch</translation>
    </message>
    <message>
        <source>% of the font size, high</source>
        <translation>% der Schriftgröße hoch</translation>
    </message>
    <message>
        <source>% of the picture&apos;s width, wide</source>
        <translation>% der Bildbreite breit</translation>
    </message>
    <message>
        <source> Logo </source>
        <translation> Logo </translation>
    </message>
    <message>
        <source>Picture:</source>
        <translation>Bild:</translation>
    </message>
    <message>
        <source>Place:</source>
        <translation>Position:</translation>
    </message>
    <message>
        <source>Size:</source>
        <translation>Größe:</translation>
    </message>
    <message>
        <source>Gap (pixels):</source>
        <translation>Abstand (Pixel):</translation>
    </message>
    <message>
        <source>Opacity (%):</source>
        <translation>Deckkraft (%):</translation>
    </message>
</context>
<context>
    <name>marquetta::Pictures</name>
    <message>
        <source>%1 is not a BMP picture</source>
        <translation>%1 ist kein BMP-Bild</translation>
    </message>
    <message>
        <source>the header is cut short</source>
        <translation>der Kopf ist abgeschnitten</translation>
    </message>
    <message>
        <source>the colour masks are cut short</source>
        <translation>die Farbmasken sind abgeschnitten</translation>
    </message>
    <message>
        <source>its colour masks are not valid</source>
        <translation>seine Farbmasken sind ungültig</translation>
    </message>
    <message>
        <source>unknown header size %1</source>
        <translation>unbekannte Kopfgröße %1</translation>
    </message>
    <message>
        <source>%1 × %2 is not a picture size</source>
        <translation>%1 × %2 ist keine Bildgröße</translation>
    </message>
    <message>
        <source>Cannot open %1: BMP pictures with %2 bits per pixel and compression %3 are not supported</source>
        <translation>%1 kann nicht geöffnet werden: BMP-Bilder mit %2 Bit pro Pixel und Kompression %3 werden nicht unterstützt</translation>
    </message>
    <message>
        <source>the colour table is missing</source>
        <translation>die Farbtabelle fehlt</translation>
    </message>
    <message>
        <source>the colour table is cut short</source>
        <translation>die Farbtabelle ist abgeschnitten</translation>
    </message>
    <message>
        <source>it holds no pixel data</source>
        <translation>es enthält keine Pixeldaten</translation>
    </message>
    <message>
        <source>%1 bytes of compressed data cannot hold %2 × %3 pixels</source>
        <translation>%1 Byte komprimierter Daten können keine %2 × %3 Pixel enthalten</translation>
    </message>
    <message>
        <source>the pixel data is cut short (%1 of %2 bytes)</source>
        <translation>die Pixeldaten sind abgeschnitten (%1 von %2 Byte)</translation>
    </message>
    <message>
        <source>the file changed while it was read</source>
        <translation>die Datei hat sich beim Lesen verändert</translation>
    </message>
    <message>
        <source>Cannot read %1: %2</source>
        <translation>%1 kann nicht gelesen werden: %2</translation>
    </message>
    <message>
        <source>%1 cannot be opened: it holds more than %2 scans for a picture of %3 × %4 pixels, far more than any camera or program writes</source>
        <translation>%1 kann nicht geöffnet werden: Es enthält mehr als %2 Scans für ein Bild von %3 × %4 Pixeln, weit mehr, als eine Kamera oder ein Programm schreibt</translation>
    </message>
    <message>
        <source>%1 is empty</source>
        <translation>%1 ist leer</translation>
    </message>
    <message>
        <source>Cannot open %1: only JPEG (.jpg, .jpeg) and BMP (.bmp) pictures can be opened</source>
        <translation>%1 kann nicht geöffnet werden: Nur JPEG- (.jpg, .jpeg) und BMP-Bilder (.bmp) können geöffnet werden</translation>
    </message>
    <message>
        <source>%1 is not a JPEG picture</source>
        <translation>%1 ist kein JPEG-Bild</translation>
    </message>
    <message>
        <source>%1 is not a picture</source>
        <translation>%1 ist kein Bild</translation>
    </message>
    <message>
        <source>Cannot open %1: %2</source>
        <translation>%1 kann nicht geöffnet werden: %2</translation>
    </message>
    <message>
        <source>no such file</source>
        <translation>die Datei existiert nicht</translation>
    </message>
    <message>
        <source>permission denied</source>
        <translation>Zugriff verweigert</translation>
    </message>
    <message>
        <source>a folder in the path is not a folder</source>
        <translation>ein Ordner im Pfad ist kein Ordner</translation>
    </message>
    <message>
        <source>it is a folder</source>
        <translation>es ist ein Ordner</translation>
    </message>
    <message>
        <source>%1 is damaged: %2</source>
        <translation>%1 ist beschädigt: %2</translation>
    </message>
    <message>
        <source>%1 is too large (%2 × %3 pixels; at most %4 megapixels)</source>
        <translation>%1 ist zu groß (%2 × %3 Pixel; höchstens %4 Megapixel)</translation>
    </message>
    <message>
        <source>Cannot open %1: not enough memory for %2 × %3 pixels</source>
        <translation>%1 kann nicht geöffnet werden: nicht genug Speicher für %2 × %3 Pixel</translation>
    </message>
    <message>
        <source>no file name</source>
        <translation>kein Dateiname</translation>
    </message>
    <message>
        <source>it is not a regular file</source>
        <translation>es ist keine reguläre Datei</translation>
    </message>
    <message>
        <source>Cannot write &quot;%1&quot;: %2</source>
        <translation>„%1“ kann nicht geschrieben werden: %2</translation>
    </message>
    <message>
        <source>the picture is empty</source>
        <translation>das Bild ist leer</translation>
    </message>
    <message>
        <source>the picture is too large for a BMP file</source>
        <translation>das Bild ist zu groß für eine BMP-Datei</translation>
    </message>
    <message>
        <source>not enough memory</source>
        <translation>nicht genug Speicher</translation>
    </message>
    <message>
        <source>The stamp record cannot be written as XMP.</source>
        <translation>Der Stempelvermerk kann nicht als XMP geschrieben werden.</translation>
    </message>
    <message>
        <source>the picture&apos;s size does not fit a WebP picture</source>
        <translation>die Größe des Bildes passt nicht in ein WebP-Bild</translation>
    </message>
    <message>
        <source>the picture is too large for a WebP file</source>
        <translation>das Bild ist zu groß für eine WebP-Datei</translation>
    </message>
    <message>
        <source>the WebP encoder failed (%1)</source>
        <translation>der WebP-Kodierer ist gescheitert (%1)</translation>
    </message>
    <message>
        <source>a WebP picture is at most %1 pixels wide and high; this one is %2 x %3</source>
        <translation>ein WebP-Bild ist höchstens %1 Pixel breit und hoch; dieses hat %2 x %3</translation>
    </message>
    <message>
        <source>the WebP encoder does not take quality %1</source>
        <translation>der WebP-Kodierer nimmt die Qualität %1 nicht an</translation>
    </message>
    <message>
        <source>the metadata cannot be put into the WebP container</source>
        <translation>die Metadaten können nicht in den WebP-Container gelegt werden</translation>
    </message>
    <message>
        <source>this system&apos;s libheif has no AV1 encoder to write AVIF</source>
        <translation>die libheif dieses Systems hat keinen AV1-Kodierer, um AVIF zu schreiben</translation>
    </message>
    <message>
        <source>PNG</source>
        <translation>PNG</translation>
    </message>
    <message>
        <source>TIFF</source>
        <translation>TIFF</translation>
    </message>
    <message>
        <source>WebP</source>
        <translation>WebP</translation>
    </message>
    <message>
        <source>HEIC</source>
        <translation>HEIC</translation>
    </message>
    <message>
        <source>AVIF</source>
        <translation>AVIF</translation>
    </message>
    <message>
        <source>%1 is a kind of JPEG that is not supported: %2</source>
        <translation>%1 ist eine JPEG-Art, die nicht unterstützt wird: %2</translation>
    </message>
    <message>
        <source>%1 is a CMYK TIFF; only RGB and greyscale TIFF pictures open</source>
        <translation>%1 ist ein CMYK-TIFF; nur RGB- und Graustufen-TIFF-Bilder lassen sich öffnen</translation>
    </message>
    <message>
        <source>%1 is an animated WebP; only still WebP pictures open</source>
        <translation>%1 ist ein animiertes WebP; nur unbewegte WebP-Bilder lassen sich öffnen</translation>
    </message>
</context>
<context>
    <name>marquetta::PicturesPage</name>
    <message>
        <source>Add files ...</source>
        <translation>Dateien hinzufügen ...</translation>
    </message>
    <message>
        <source>Add folder ...</source>
        <translation>Ordner hinzufügen ...</translation>
    </message>
    <message>
        <source>Delete file</source>
        <translation>Datei entfernen</translation>
    </message>
    <message>
        <source>Clear list</source>
        <translation>Liste leeren</translation>
    </message>
    <message>
        <source>Batch processing settings ...</source>
        <translation>Einstellungen der Stapelverarbeitung ...</translation>
    </message>
    <message>
        <source>Start batch images processing</source>
        <translation>Stapelverarbeitung der Bilder starten</translation>
    </message>
    <message>
        <source>%v of %m</source>
        <translation>%v von %m</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Anhalten</translation>
    </message>
    <message>
        <source>Stop batch images processing</source>
        <translation>Stapelverarbeitung der Bilder anhalten</translation>
    </message>
    <message>
        <source>File Name</source>
        <translation>Dateiname</translation>
    </message>
    <message>
        <source>File Size</source>
        <translation>Dateigröße</translation>
    </message>
    <message>
        <source>Preview</source>
        <translation>Vorschau</translation>
    </message>
    <message>
        <source>Select all</source>
        <translation>Alle auswählen</translation>
    </message>
    <message>
        <source>Load image as picture</source>
        <translation>Bild als Arbeitsbild laden</translation>
    </message>
    <message>
        <source>Load image as watermark fill</source>
        <translation>Bild als Füllung des Wasserzeichens laden</translation>
    </message>
    <message>
        <source>Directory tree</source>
        <translation>Verzeichnisbaum</translation>
    </message>
    <message>
        <source>No images selected for processing!</source>
        <translation>Keine Bilder zur Bearbeitung ausgewählt!</translation>
    </message>
    <message>
        <source>Show the mark</source>
        <translation>Wasserzeichen zeigen</translation>
    </message>
    <message>
        <source>Show the selected picture with the watermark as the batch will write it</source>
        <translation>Das gewählte Bild mit dem Wasserzeichen zeigen, wie die Stapelverarbeitung es schreiben wird</translation>
    </message>
    <message>
        <source>Placement: random for each picture</source>
        <translation>Platzierung: für jedes Bild zufällig</translation>
    </message>
    <message>
        <source>Add folder with subfolders ...</source>
        <translation>Ordner mit Unterordnern hinzufügen ...</translation>
    </message>
</context>
<context>
    <name>marquetta::QtDialogs</name>
    <message>
        <source>Information</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Warnung</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
</context>
<context>
    <name>marquetta::Render</name>
    <message>
        <source>Not enough memory to decode &quot;%1&quot;</source>
        <translation>Nicht genug Speicher, um „%1“ zu dekodieren</translation>
    </message>
    <message>
        <source>There is no picture to save</source>
        <translation>Es gibt kein Bild zum Speichern</translation>
    </message>
    <message>
        <source>No encoder to write &quot;%1&quot; with</source>
        <translation>Kein Kodierer, um „%1“ zu schreiben</translation>
    </message>
    <message>
        <source>Not enough memory to write &quot;%1&quot;</source>
        <translation>Nicht genug Speicher, um „%1“ zu schreiben</translation>
    </message>
    <message>
        <source>Cannot draw on the %1 × %2 picture.</source>
        <translation>Auf dem Bild mit %1 × %2 Pixeln kann nicht gezeichnet werden.</translation>
    </message>
    <message>
        <source>Unknown render quality %1.</source>
        <translation>Unbekannte Darstellungsqualität %1.</translation>
    </message>
    <message>
        <source>Unknown smoothing %1.</source>
        <translation>Unbekannte Glättung %1.</translation>
    </message>
    <message>
        <source>Cannot make the text&apos;s path.</source>
        <translation>Der Pfad des Textes kann nicht erzeugt werden.</translation>
    </message>
    <message>
        <source>Cannot draw an outline %1 pixels wide.</source>
        <translation>Ein Rand von %1 Pixeln Breite kann nicht gezeichnet werden.</translation>
    </message>
    <message>
        <source>Cannot make the fill colour&apos;s brush.</source>
        <translation>Der Pinsel der Füllfarbe kann nicht erzeugt werden.</translation>
    </message>
    <message>
        <source>The texture &quot;%1&quot; has not been loaded.</source>
        <translation>Die Textur „%1“ wurde nicht geladen.</translation>
    </message>
    <message>
        <source>The texture &quot;%1&quot; holds no picture.</source>
        <translation>Die Textur „%1“ enthält kein Bild.</translation>
    </message>
    <message>
        <source>No font can be used before the graphics layer has started.</source>
        <translation>Vor dem Start der Grafikschicht kann keine Schrift verwendet werden.</translation>
    </message>
    <message>
        <source>No font is chosen for the watermark.</source>
        <translation>Für das Wasserzeichen ist keine Schrift gewählt.</translation>
    </message>
    <message>
        <source>The font &quot;%1&quot; is not installed.</source>
        <translation>Die Schrift „%1“ ist nicht installiert.</translation>
    </message>
    <message>
        <source>Cannot lay out the text.</source>
        <translation>Der Text kann nicht gesetzt werden.</translation>
    </message>
    <message>
        <source>Unknown horizontal placement %1.</source>
        <translation>Unbekannte waagerechte Platzierung %1.</translation>
    </message>
    <message>
        <source>Unknown vertical placement %1.</source>
        <translation>Unbekannte senkrechte Platzierung %1.</translation>
    </message>
    <message>
        <source>Cannot clear the picture.</source>
        <translation>Das Bild kann nicht geleert werden.</translation>
    </message>
    <message>
        <source>Cannot turn the text by %1 degrees.</source>
        <translation>Der Text kann nicht um %1 Grad gedreht werden.</translation>
    </message>
    <message>
        <source>Cannot lay out the text at a size of %1 pixels.</source>
        <translation>Der Text kann nicht in einer Größe von %1 Pixeln gesetzt werden.</translation>
    </message>
    <message>
        <source>Cannot draw the text&apos;s outline.</source>
        <translation>Der Rand des Textes kann nicht gezeichnet werden.</translation>
    </message>
    <message>
        <source>Cannot fill the text.</source>
        <translation>Der Text kann nicht gefüllt werden.</translation>
    </message>
    <message>
        <source>The relative size %1 % is outside 1 to 100 %.</source>
        <translation>Die relative Größe %1 % liegt außerhalb von 1 bis 100 %.</translation>
    </message>
    <message>
        <source>The gap between tiles, %1 %, is outside 0 to %2 %.</source>
        <translation>Der Abstand zwischen den Kacheln, %1 %, liegt außerhalb von 0 bis %2 %.</translation>
    </message>
    <message>
        <source>The shadow&apos;s blur of %1 pixels is outside 0 to %2.</source>
        <translation>Die Unschärfe des Schattens von %1 Pixeln liegt außerhalb von 0 bis %2.</translation>
    </message>
    <message>
        <source>The shadow&apos;s offset %1,%2 is beyond %3 pixels.</source>
        <translation>Der Versatz des Schattens %1,%2 geht über %3 Pixel hinaus.</translation>
    </message>
    <message>
        <source>The mark is too small to tile the %1 × %2 picture: more than %3 copies.</source>
        <translation>Das Zeichen ist zu klein, um das Bild mit %1 × %2 Pixeln zu kacheln: mehr als %3 Kopien.</translation>
    </message>
    <message>
        <source>Cannot draw the tiled mark.</source>
        <translation>Das gekachelte Zeichen kann nicht gezeichnet werden.</translation>
    </message>
    <message>
        <source>Cannot draw the shadow.</source>
        <translation>Der Schatten kann nicht gezeichnet werden.</translation>
    </message>
    <message>
        <source>The logo &quot;%1&quot; has not been loaded.</source>
        <translation>Das Logo „%1“ wurde nicht geladen.</translation>
    </message>
    <message>
        <source>The logo would be %1 × %2 pixels, more than %3 megapixels.</source>
        <translation>Das Logo hätte %1 × %2 Pixel, mehr als %3 Megapixel.</translation>
    </message>
    <message>
        <source>Cannot draw the logo.</source>
        <translation>Das Logo kann nicht gezeichnet werden.</translation>
    </message>
    <message>
        <source>Not enough memory to read it.</source>
        <translation>Nicht genug Speicher, um es zu lesen.</translation>
    </message>
    <message>
        <source>The logo %1 cannot be used: %2</source>
        <translation>Das Logo %1 kann nicht verwendet werden: %2</translation>
    </message>
    <message>
        <source>the file has %1 bytes, more than the %2 MB a logo may have</source>
        <translation>die Datei hat %1 Byte, mehr als die %2 MB, die ein Logo haben darf</translation>
    </message>
    <message>
        <source>it is not an SVG drawing that can be drawn</source>
        <translation>es ist keine SVG-Zeichnung, die sich zeichnen lässt</translation>
    </message>
    <message>
        <source>the SVG drawing has no size</source>
        <translation>die SVG-Zeichnung hat keine Größe</translation>
    </message>
    <message>
        <source>it is neither a picture nor an SVG drawing</source>
        <translation>es ist weder ein Bild noch eine SVG-Zeichnung</translation>
    </message>
    <message>
        <source>it is %1 × %2 pixels, more than the %3 megapixels a logo may have</source>
        <translation>es hat %1 × %2 Pixel, mehr als die %3 Megapixel, die ein Logo haben darf</translation>
    </message>
    <message>
        <source>it cannot be decoded: %1</source>
        <translation>es lässt sich nicht dekodieren: %1</translation>
    </message>
</context>
<context>
    <name>marquetta::ResizeControls</name>
    <message>
        <source>Resize:</source>
        <translation>Größe ändern:</translation>
    </message>
    <message>
        <source>Original size</source>
        <translation>Originalgröße</translation>
    </message>
    <message>
        <source>Fit within</source>
        <translation>Einpassen in</translation>
    </message>
    <message>
        <source>Long edge</source>
        <translation>Lange Kante</translation>
    </message>
    <message>
        <source> px</source>
        <translation> px</translation>
    </message>
</context>
<context>
    <name>marquetta::ResultsFolderBox</name>
    <message>
        <source>Results:</source>
        <translation>Ergebnisse:</translation>
    </message>
    <message>
        <source>beside the sources</source>
        <translation>neben den Quellen</translation>
    </message>
    <message>
        <source>in this folder:</source>
        <translation>in diesem Ordner:</translation>
    </message>
    <message>
        <source>Choose ...</source>
        <translation>Auswählen ...</translation>
    </message>
    <message>
        <source>Folder for the results</source>
        <translation>Ordner für die Ergebnisse</translation>
    </message>
</context>
<context>
    <name>marquetta::Rights</name>
    <message>
        <source>The rights are not stored: %1.</source>
        <translation>Die Rechte werden nicht gespeichert: %1.</translation>
    </message>
    <message>
        <source>The rights cannot be written as %1.</source>
        <translation>Die Rechte können nicht als %1 geschrieben werden.</translation>
    </message>
    <message>
        <source>The settings file &quot;%1&quot; cannot be used: %2/%3 is refused because %4.</source>
        <translation>Die Einstellungsdatei „%1“ kann nicht verwendet werden: %2/%3 wird abgelehnt, denn %4.</translation>
    </message>
    <message>
        <source>it holds a control character (a line break or a tab)</source>
        <translation>er enthält ein Steuerzeichen (einen Zeilenumbruch oder einen Tabulator)</translation>
    </message>
    <message>
        <source>it is longer than %1 characters</source>
        <translation>er ist länger als %1 Zeichen</translation>
    </message>
</context>
<context>
    <name>marquetta::RightsGroup</name>
    <message>
        <source>Copyright:</source>
        <translation>Copyright:</translation>
    </message>
    <message>
        <source>Creator:</source>
        <translation>Urheber:</translation>
    </message>
    <message>
        <source>Remove location</source>
        <translation>Ort entfernen</translation>
    </message>
    <message>
        <source>Rights in the results</source>
        <translation>Rechte in den Ergebnissen</translation>
    </message>
    <message>
        <source>Usage terms:</source>
        <translation>Nutzungsbedingungen:</translation>
    </message>
    <message>
        <source>Web statement:</source>
        <translation>Rechtehinweis im Web:</translation>
    </message>
    <message>
        <source>https://...</source>
        <translation>https://...</translation>
    </message>
    <message>
        <source>not written</source>
        <translation>wird nicht geschrieben</translation>
    </message>
    <message>
        <source>© {date:yyyy} ...</source>
        <translation>© {date:yyyy} ...</translation>
    </message>
</context>
<context>
    <name>marquetta::Settings</name>
    <message>
        <source>Unable to write to </source>
        <translation>Schreiben nicht möglich in </translation>
    </message>
    <message>
        <source>The file cannot be read</source>
        <translation>Die Datei kann nicht gelesen werden</translation>
    </message>
</context>
<context>
    <name>marquetta::StartupFiles</name>
    <message>
        <source>there is no such file</source>
        <translation>es gibt keine solche Datei</translation>
    </message>
    <message>
        <source>it is not a file</source>
        <translation>es ist keine Datei</translation>
    </message>
    <message>
        <source>PNG, TIFF, WebP, HEIC and AVIF pictures open once &quot;Also take PNG, TIFF, WebP, HEIC and AVIF pictures&quot; is checked in the batch settings</source>
        <translation>PNG-, TIFF-, WebP-, HEIC- und AVIF-Bilder öffnen sich, sobald „Auch PNG-, TIFF-, WebP-, HEIC- und AVIF-Bilder aufnehmen“ in den Einstellungen der Stapelverarbeitung angekreuzt ist</translation>
    </message>
    <message>
        <source>it is not a picture Marquetta opens</source>
        <translation>es ist kein Bild, das Marquetta öffnet</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not opened: %2.</source>
        <translation>„%1“ wird nicht geöffnet: %2.</translation>
    </message>
</context>
<context>
    <name>marquetta::TForm1</name>
    <message>
        <source>Batch settings</source>
        <translation>Einstellungen der Stapelverarbeitung</translation>
    </message>
    <message>
        <source>Save result images as:</source>
        <translation>Ergebnisbilder speichern als:</translation>
    </message>
    <message>
        <source>Random watermarmark placing</source>
        <translation>Wasserzeichen zufällig platzieren</translation>
    </message>
    <message>
        <source>Make backup</source>
        <translation>Sicherung anlegen</translation>
    </message>
    <message>
        <source>Keep metadata</source>
        <translation>Metadaten behalten</translation>
    </message>
    <message>
        <source>Also take PNG, TIFF, WebP, HEIC and AVIF pictures</source>
        <translation>Auch PNG-, TIFF-, WebP-, HEIC- und AVIF-Bilder aufnehmen</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Übernehmen</translation>
    </message>
    <message>
        <source>JPEG results:</source>
        <translation>JPEG-Ergebnisse:</translation>
    </message>
    <message>
        <source>Quality of WebP and AVIF results:</source>
        <translation>Qualität der WebP- und AVIF-Ergebnisse:</translation>
    </message>
    <message>
        <source>1 writes the smallest files, 100 the pictures closest to the stamped one</source>
        <translation>1 schreibt die kleinsten Dateien, 100 die dem gestempelten Bild ähnlichsten Bilder</translation>
    </message>
    <message>
        <source>Check JPEG results whole</source>
        <translation>JPEG-Ergebnisse ganz prüfen</translation>
    </message>
    <message>
        <source>Decodes each result whole and compares it with its source before it is written: two more decodes per picture</source>
        <translation>Dekodiert jedes Ergebnis ganz und vergleicht es vor dem Schreiben mit seiner Quelle: zwei Dekodierungen mehr je Bild</translation>
    </message>
</context>
<context>
    <name>marquetta::TForm34</name>
    <message>
        <source>Marquetta stamps text watermarks on pictures through an
outlined, filled vector path: one picture or a whole batch.</source>
        <translation>Marquetta stempelt Text-Wasserzeichen als umrandeten,
gefüllten Vektorpfad auf Bilder: einzeln oder als ganzen Stapel.</translation>
    </message>
    <message>
        <source>Copyright © 2026 The Marquetta developers.</source>
        <translation>Copyright © 2026 Die Marquetta-Entwickler.</translation>
    </message>
    <message>
        <source>Free to use; no warranty.</source>
        <translation>Frei verwendbar; ohne Gewährleistung.</translation>
    </message>
    <message>
        <source>The Marquetta developers</source>
        <translation>Die Marquetta-Entwickler</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Über</translation>
    </message>
    <message>
        <source>Marquetta</source>
        <translation>Marquetta</translation>
    </message>
    <message>
        <source>Web-site: </source>
        <translation>Webseite: </translation>
    </message>
    <message>
        <source>E-mail: </source>
        <translation>E-Mail: </translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Version: </source>
        <translation>Version: </translation>
    </message>
    <message>
        <source>Cannot open %1: no program on this system opens it.</source>
        <translation>%1 kann nicht geöffnet werden: Kein Programm auf diesem System öffnet es.</translation>
    </message>
</context>
<context>
    <name>marquetta::TFrmMain</name>
    <message>
        <source>All (*.jpg;*.jpeg;*.bmp)|*.jpg;*.jpeg;*.bmp|JPEG image file (*.jpg)|*.jpg|JPEG image file (*.jpeg)|*.jpeg|Bitmaps (*.bmp)|*.bmp</source>
        <translation>Alle (*.jpg;*.jpeg;*.bmp)|*.jpg;*.jpeg;*.bmp|JPEG-Bilddatei (*.jpg)|*.jpg|JPEG-Bilddatei (*.jpeg)|*.jpeg|Bitmaps (*.bmp)|*.bmp</translation>
    </message>
    <message>
        <source>Marquetta 1.2 Free</source>
        <translation>Marquetta 1.2 Gratis</translation>
    </message>
    <message>
        <source>Watermark preferences</source>
        <translation>Wasserzeichen-Einstellungen</translation>
    </message>
    <message>
        <source>Pictures</source>
        <translation>Bilder</translation>
    </message>
    <message>
        <source>Fit to Window</source>
        <translation>An Fenster anpassen</translation>
    </message>
    <message>
        <source>Use mouse to set watermark position</source>
        <translation>Position mit der Maus setzen</translation>
    </message>
    <message>
        <source>Use texture fill</source>
        <translation>Mit Textur füllen</translation>
    </message>
    <message>
        <source>Text:</source>
        <translation>Text:</translation>
    </message>
    <message>
        <source>Name:</source>
        <translation>Name:</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Größe</translation>
    </message>
    <message>
        <source>Border</source>
        <translation>Rand</translation>
    </message>
    <message>
        <source>Rotate (angle):</source>
        <translation>Drehung (Grad):</translation>
    </message>
    <message>
        <source>Opacity</source>
        <translation>Deckkraft</translation>
    </message>
    <message>
        <source>Red</source>
        <translation>Rot</translation>
    </message>
    <message>
        <source>Green</source>
        <translation>Grün</translation>
    </message>
    <message>
        <source>Blue</source>
        <translation>Blau</translation>
    </message>
    <message>
        <source>Clear paint box</source>
        <translation>Malfläche leeren</translation>
    </message>
    <message>
        <source>About ...</source>
        <translation>Über ...</translation>
    </message>
    <message>
        <source>Position:</source>
        <translation>Position:</translation>
    </message>
    <message>
        <source>X-Offset:</source>
        <translation>X-Versatz:</translation>
    </message>
    <message>
        <source>Y-Offset:</source>
        <translation>Y-Versatz:</translation>
    </message>
    <message>
        <source>Load texture ...</source>
        <translation>Textur laden ...</translation>
    </message>
    <message>
        <source>Open image ...</source>
        <translation>Bild öffnen ...</translation>
    </message>
    <message>
        <source>Save image as ...</source>
        <translation>Speichern unter ...</translation>
    </message>
    <message>
        <source>Apply changes</source>
        <translation>Änderungen anwenden</translation>
    </message>
    <message>
        <source>Render quality</source>
        <translation>Darstellungsqualität</translation>
    </message>
    <message>
        <source>Low</source>
        <translation>Niedrig</translation>
    </message>
    <message>
        <source>Medium</source>
        <translation>Mittel</translation>
    </message>
    <message>
        <source>High</source>
        <translation>Hoch</translation>
    </message>
    <message>
        <source>Smooth</source>
        <translation>Glättung</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Keine</translation>
    </message>
    <message>
        <source>Antialias</source>
        <translation>Kantenglättung</translation>
    </message>
    <message>
        <source>Clear paintbox</source>
        <translation>Malfläche leeren</translation>
    </message>
    <message>
        <source>Nothing to save.</source>
        <translation>Nichts zu speichern.</translation>
    </message>
    <message>
        <source>Marquetta (%1 - %2x%3)</source>
        <translation>Marquetta (%1 - %2x%3)</translation>
    </message>
    <message>
        <source>%1 is damaged: %2. It opened as far as it could be read; the rest of the picture may be grey or garbled.</source>
        <translation>%1 ist beschädigt: %2. Es wurde geöffnet, soweit es lesbar war; der Rest des Bildes kann grau oder verzerrt sein.</translation>
    </message>
    <message>
        <source>The texture cannot be used: %1</source>
        <translation>Die Textur kann nicht verwendet werden: %1</translation>
    </message>
    <message>
        <source>Saved %1 (%2)</source>
        <translation>%1 gespeichert (%2)</translation>
    </message>
    <message>
        <source> Font properties </source>
        <translation> Schrift </translation>
    </message>
    <message>
        <source> Border color </source>
        <translation> Randfarbe </translation>
    </message>
    <message>
        <source> Inner color </source>
        <translation> Füllfarbe </translation>
    </message>
    <message>
        <source> Fon color </source>
        <translation> Hintergrundfarbe </translation>
    </message>
    <message>
        <source>Save style</source>
        <translation>Stil speichern</translation>
    </message>
    <message>
        <source>Load style</source>
        <translation>Stil laden</translation>
    </message>
    <message>
        <source>The style file %1 does not exist.</source>
        <translation>Die Stildatei %1 existiert nicht.</translation>
    </message>
    <message>
        <source>The style file %1 cannot be read.</source>
        <translation>Die Stildatei %1 kann nicht gelesen werden.</translation>
    </message>
    <message>
        <source>%1 is not a Marquetta style: it holds none of the style&apos;s settings (section [Options]).</source>
        <translation>%1 ist kein Marquetta-Stil: Sie enthält keine der Stileinstellungen (Abschnitt [Options]).</translation>
    </message>
    <message>
        <source>Layout and effects</source>
        <translation>Layout und Effekte</translation>
    </message>
    <message>
        <source>Choose the border color ...</source>
        <translation>Randfarbe wählen ...</translation>
    </message>
    <message>
        <source>Choose the inner color ...</source>
        <translation>Füllfarbe wählen ...</translation>
    </message>
    <message>
        <source>Choose the fon color ...</source>
        <translation>Hintergrundfarbe wählen ...</translation>
    </message>
    <message>
        <source>Border color</source>
        <translation>Randfarbe</translation>
    </message>
    <message>
        <source>Inner color</source>
        <translation>Füllfarbe</translation>
    </message>
    <message>
        <source>Fon color</source>
        <translation>Hintergrundfarbe</translation>
    </message>
    <message>
        <source>Recent pictures</source>
        <translation>Zuletzt geöffnete Bilder</translation>
    </message>
    <message>
        <source>%1 is no longer there; it was taken off the recent pictures.</source>
        <translation>%1 ist nicht mehr vorhanden; es wurde aus den zuletzt geöffneten Bildern entfernt.</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Rückgängig</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>Wiederholen</translation>
    </message>
    <message>
        <source>Zoom out</source>
        <translation>Verkleinern</translation>
    </message>
    <message>
        <source>Zoom in</source>
        <translation>Vergrößern</translation>
    </message>
    <message>
        <source>Fit</source>
        <translation>Einpassen</translation>
    </message>
    <message>
        <source>Show the whole picture, its shape kept</source>
        <translation>Das ganze Bild zeigen, Seitenverhältnis beibehalten</translation>
    </message>
    <message>
        <source>Show the picture at 100 %</source>
        <translation>Das Bild mit 100 % zeigen</translation>
    </message>
    <message>
        <source>Choose the logo</source>
        <translation>Logo auswählen</translation>
    </message>
    <message>
        <source>Logos (*.png, *.svg)|*.png;*.svg;*.svgz|All files (*)|*</source>
        <translation>Logos (*.png, *.svg)|*.png;*.svg;*.svgz|Alle Dateien (*)|*</translation>
    </message>
    <message>
        <source>Resized</source>
        <translation>Verkleinert</translation>
    </message>
    <message>
        <source>Saves the picture shrunk as &quot;Resize&quot; of the batch settings says, with the mark drawn at that size</source>
        <translation>Speichert das Bild so verkleinert, wie „Größe ändern“ in den Einstellungen der Stapelverarbeitung es angibt, mit dem Wasserzeichen in dieser Größe gezeichnet</translation>
    </message>
    <message>
        <source>Marquetta style (*.ini)|*.ini</source>
        <translation>Marquetta-Stil (*.ini)|*.ini</translation>
    </message>
</context>
<context>
    <name>marquetta::Watermark</name>
    <message>
        <source>&quot;%1&quot;: the text with its variables filled in is longer than %2 characters; it is cut there.</source>
        <translation>„%1“: Der Text mit eingesetzten Variablen ist länger als %2 Zeichen; er wird dort abgeschnitten.</translation>
    </message>
</context>
</TS>
