// The status monitor's texts, in German, by id. Sources hold them as UTF-8;
// ansi<> makes them 1252 at compile time. The ids 1500, 1507, 1508, 1518 and
// 1520 are absent on purpose: the monitor reads them as empty texts.
#include "monitor-res/tables.h"

namespace smres {

using win32::ansi;

// The report header and end: the log's (1609, 1610) and the card check's
// (1715, 1716) are one text, the card check's line after "Funk-" ended by
// CR LF like the others (a backslash in place of the line feed would run two
// lines of the report together).
constexpr const char* kReportHeader = ansi<
    "- - - - - - - Diagnoseprotokoll Funknetzwerkkarte - - - - - - - -\r\n\r\nDieses "
    "Protokoll enthält die Versionen der verschiedenen Funk-\r\nNetzwerkkartenkomponenten und "
    "die Systemeinstellungen des Computers.\r\nFügen Sie es jeder Supportanforderung bei, die "
    "Sie an die technische Unterstützung von \r\nnorvex wireless networking richten.\r\n\r\n- "
    "- - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - - -\r\n\r\n">;
// Begins with CR LF so that the closing line starts on a line of its own, even if the text before
// it was not ended. If it was, a blank line appears instead.
constexpr const char* kReportEnd =
    ansi<"\r\n- - - - - - - - - - - - - - Dateiende - - - - - - - - - - - - - - \r\n">;

// Ids ascend, with gaps, and new rows should keep to that. Two kinds of placeholder occur. 1615
// and 4200 are printf formats, so their number and types of arguments are fixed: 1615 takes two
// longs and 18 ints, matching the columns of 1605 from "Empf" on. The capital letters in 2070 to
// 2101, such as %N or %Q, are marks of the monitor's own and must not be passed to printf. The
// card states do not all have a detail text: 2000 and 2001 exist, for instance, but 2002 does not.
const win32::StringEntry kStrings[] = {
    // Settings as texts.
    {1490, ansi<"Stelmon">},
    {1501, ansi<"norvex wireless networking">},
    {1503, ansi<"SMKIV.EXE">},
    {1504, ansi<"kiv">},
    {1505, ansi<"Software\\norvex wireless networking\\Driver">},
    {1506, ansi<"Software\\norvex wireless networking\\Stelmon">},
    {1509, ansi<"FALSE">},
    {1510, ansi<"FALSE">},
    {1511, ansi<"FALSE">},
    {1512, ansi<"TRUE">},
    {1513, ansi<"FALSE">},
    {1514, ansi<"FALSE">},
    {1515, ansi<"FALSE">},
    {1516, ansi<"RQ630 USB">},
    {1517, ansi<"Software\\norvex wireless networking\\HB Modem Control">},
#ifdef SMRES_SECOND_FIRM
    // A second firm's build: its product code and profile store are tried first.
    {1518, ansi<"abc">},
#endif
    {1519, ansi<"norvex wireless PC card RQ480,norvex wireless USB RQ630,Brenlow RQ480 PC "
                "Card,Brenlow RQ630 USB Adapter">},
#ifdef SMRES_SECOND_FIRM
    {1520, ansi<"Software\\abc wireless\\Driver">},
#endif
    // Logging, report header and applet errors.
    {1600, ansi<"Protokoll">},
    {1601, ansi<"Permanentes Protokoll">},
    {1602, ansi<"Manuelles Protokoll">},
    {1603, ansi<"Automatisches Protokoll">},
    {1604,
     ansi<"                ,        ,  ,                                ,Meldungen,      ,LSNR,    "
          ",    ,LSL ,    ,    ,LNL ,    ,    ,RSNR,    ,    ,RSL ,     ,   ,RNL ,    ,  ">},
    {1605,
     ansi<"Start           ,Dauer,Ka,Teststation                    ,Empf    ,Verl  ,Drs ,Min ,Max "
          ",Drs ,Min ,Max ,Drs ,Min ,Max ,Drs ,Min ,Max ,Drs ,Min ,Max ,Drs ,Min ,Max">},
    {1606,
     ansi<",,Start             ,Ende               ,BSSID       ,  Ka,  Sl,  Nl,  Snr,AP-Name">},
    {1607, ansi<"Verlaufsprotokoll - Sekunden">},
    {1608, ansi<"Verlaufsprotokoll - Minuten">},
    {1609, kReportHeader},
    {1610, kReportEnd},
    {1611, ansi<"Verbindungstestprotokollsitzung">},
    {1612, ansi<"Überwachungsprotokollsitzung">},
    {1613, ansi<"log\\link.log">},
    {1614, ansi<"log\\monitor.log">},
    {1615,
     ansi<",%8ld,%6ld,%4d,%4d,%4d,%4d,%4d,%4d,%4d,%4d,%4d,%4d,%4d,%4d,%4d,%4d,%4d,%4d,%4d,%4d">},
    {1616, ansi<"Fehler beim Öffnen des Systemsteuerungs-Applet">},
    {1617, ansi<"Das Dialogfeld 'Konfigurationsprofil hinzufügen/bearbeiten' ist noch geöffnet.">},
    {1618,
     ansi<
         "Die Überwachungsfunktion für Peer-to-Peer-Netzwerke ist nicht verfügbar.\nFühren Sie den "
         "Verbindungstest durch, um weitere Informationen zum Peer-to-Peer-Netzwerk zu erhalten.">},
    // Site monitor, report and tray menu.
    {1710, ansi<"Überwachte Netzwerke">},
    {1711, ansi<"Netzwerktyp">},
    {1712, ansi<"Anzahl der Aps">},
    {1713, ansi<"Kanäle">},
    {1714, ansi<"Das Systemsteuerungs-Applet arbeitet nicht ordnungsgemäß oder ist veraltet.">},
    {1715, kReportHeader},
    {1716, kReportEnd},
    {1717, ansi<"Das ausgewählte Objekt passt nicht auf den Bildschirm">},
    {1734, ansi<"$x$ &starten">},
    // Encryption and rate classes.
    {1900, ansi<"Standard-WEP-Verschlüsselung zulässig">},
    {1901, ansi<"Erweiterte WEP-Verschlüsselung zulässig">},
    {1902, ansi<"Keine Verschlüsselung">},
    {1903, ansi<"IEEE-Datenraten">},
    {1904, ansi<"IEEE-Turbodatenraten">},
    {1905, ansi<"IEEE-Hochgeschwindigkeitsdatenraten">},
    {1906, ansi<"Datenraten unbekannt">},
    // Modem.
    {1950, ansi<"Modem\t\t\t: Initialisierung">},
    {1951, ansi<"Modem\t\t\t: Anwahl">},
    {1952, ansi<"Modem\t\t\t: Verbindung herstellen">},
    {1953, ansi<"Modem\t\t\t: Verbunden">},
    {1954, ansi<"Modem\t\t\t: Fehler">},
    {1955, ansi<"Standort überwachen">},
    {1956, ansi<"Verbindungstest">},
    {1957, ansi<"Kartendiagnose">},
    {1958, ansi<"Modemverbindung">},
    {1959, ansi<"Modemverbindung herstellen">},
    {1960, ansi<"Modeminitialisierung">},
    {1961, ansi<"Modemanwahl">},
    {1962, ansi<"Modemverbindung">},
    {1963, ansi<"Modemfehler">},
    {1964, ansi<"bei">},
    {1965, ansi<"Modemverbindung beenden">},
    {1966, ansi<"Modem\t\t\t: Verbindung beenden">},
    // Card states: n long, n+1 short, n+2 detail.
    {2000, ansi<"Die Primärfirmware ist nicht verfügbar.\nKeine Kommunikation möglich.">},
    {2001, ansi<"Die Primärfirmware wurde nicht gefunden.">},
    {2005, ansi<"Die Firmware der Station ist nicht verfügbar.\nKeine Kommunikation möglich.">},
    {2006, ansi<"Die Firmware der Station wurde nicht gefunden.">},
    {2010, ansi<"Karte arbeitet nicht">},
    {2011, ansi<"Karte arbeitet nicht">},
    {2015, ansi<"Das Programm ist nicht mit dem Treiber kompatibel.">},
    {2016, ansi<"Das Programm ist nicht mit dem Treiber kompatibel.">},
    {2020, ansi<"Der Treiber ist nicht mit der Firmware der Karte kompatibel.">},
    {2021, ansi<"Der Treiber ist nicht mit der Firmware der Karte kompatibel.">},
    {2025, ansi<"Das Programm ist nicht mit der Firmware der Karte kompatibel.">},
    {2026, ansi<"Das Programm ist nicht mit der Firmware der Karte kompatibel.">},
    {2030, ansi<"Die Karte wurde deaktiviert.">},
    {2031, ansi<"Die Karte wurde deaktiviert.">},
    {2035, ansi<"Die Karte unterstützt keine Verschlüsselung.">},
    {2036, ansi<"Die Karte unterstützt keine Verschlüsselung.">},
    {2037, ansi<"Die Karte unterstützt keine Verschlüsselung.">},
    {2040, ansi<"Der Treiber wurde nicht konfiguriert.">},
    {2041, ansi<"Der Treiber wurde nicht konfiguriert.">},
    {2042, ansi<"Der Treiber wurde nicht konfiguriert.">},
    {2045, ansi<"Die neue Karte unterstützt nicht die aktuelle Umgebung.">},
    {2046, ansi<"Die neue Karte unterstützt nicht die aktuelle Umgebung.">},
    {2047, ansi<"Die neue Karte unterstützt nicht die aktuelle Umgebung.">},
    {2050, ansi<"Die Karte ist nicht mit der AP-Firmware kompatibel.">},
    {2051, ansi<"Die Karte ist nicht mit der AP-Firmware kompatibel.">},
    {2052, ansi<"Die Karte ist nicht mit der AP-Firmware kompatibel.">},
    {2055, ansi<"Der Treiber unterstützt nicht die von der gegenwärtig genutzten Karte verwendeten "
                "Kanäle.">},
    {2056, ansi<"Der Treiber unterstützt nicht die von der gegenwärtig genutzten Karte verwendeten "
                "Kanäle.">},
    {2057, ansi<"Der Treiber unterstützt nicht die von der gegenwärtig genutzten Karte verwendeten "
                "Kanäle.">},
    {2060, ansi<"Es wurde keine Funknetzwerkkarte gefunden.\nKeine Kommunikation möglich.">},
    {2061, ansi<"Es wurde keine Funknetzwerkkarte gefunden.">},
    {2062, ansi<"Es wurde keine Funknetzwerkkarte gefunden.">},
    {2065, ansi<"Der Treiber für die Funknetzwerkkarte wird bereits von einem anderen Utility "
                "verwendet.">},
    {2066, ansi<"Der Treiber für die Funknetzwerkkarte wird bereits von einem anderen Utility "
                "verwendet.">},
    {2067, ansi<"Der Treiber für die Funknetzwerkkarte wird bereits von einem anderen Utility "
                "verwendet.">},
    {2070, ansi<"Suche nach Netzwerk\t: %D\nKanal\t\t\t: %C\nVerschlüsselung\t\t: %E">},
    {2071, ansi<"Suche nach Netzwerk">},
    {2075, ansi<"Nicht mehr in Reichweite des Netzwerks\t: %N\nKanal\t\t\t\t\t: "
                "%C\nVerschlüsselung\t\t\t\t: %E">},
    {2076, ansi<"Funkverbindung: Nicht mehr in Reichweite">},
    {2080, ansi<"Verbunden mit Netzwerk\t: %N\nFunkverbindung\t\t: %Q\nAccess Point-Name \t: "
                "%A\nKanal\t\t\t: %C\nVerschlüsselung\t\t: %E">},
    {2081, ansi<"Funkverbindung: %Q">},
    {2085, ansi<"Verbunden mit Netzwerk \t: %N\nFunkverbindung\t\t: %Q\nKanal\t\t\t: "
                "%C\nVerschlüsselung\t\t: %E">},
    {2086, ansi<"Funkverbindung: %Q">},
    {2090, ansi<"Verbindung wird wiederhergestellt.\nKeineKommunikation möglich.">},
    {2091, ansi<"Verbindung wird wiederhergestellt\n">},
    {2095, ansi<"Es wurde kein Treiber für eine Funknetzwerkkarte gefunden.\nKeineKommunikation "
                "möglich.">},
    {2096, ansi<"Es wurde kein Treiber für eine Funknetzwerkkarte gefunden.">},
    {2097, ansi<"Es wurde kein Treiber für eine Funknetzwerkkarte gefunden.">},
    {2100, ansi<"Betrieb als Basisstation.\nNetzwerk : %N.">},
    {2101, ansi<"Betrieb als Basisstation ">},
    {2105,
     ansi<"Die Funknetzwerkkarte arbeitet nicht ordnungsgemäß.\nKeine Kommunikation möglich.">},
    {2106, ansi<"Die Funknetzwerkkarte arbeitet nicht ordnungsgemäß.">},
    {2107, ansi<"Treiberfehler:">},
    {2108, ansi<"Dieser Treiber ist nicht mit dem USB-Converter-Board kompatibel.">},
    {2109, ansi<"Dieser Treiber ist nicht mit dem USB-Converter-Board kompatibel.">},
    {2110, ansi<"Dieser Treiber ist nicht mit dem USB-Bootloader kompatibel.">},
    {2111, ansi<"Dieser Treiber ist nicht mit dem USB-Bootloader kompatibel.">},
    {2112, ansi<"Das USB-Converter-Board ist nicht mit USB-Bootloader kompatibel.">},
    {2113, ansi<"Das USB-Converter-Board ist nicht mit USB-Bootloader kompatibel.">},
    // Adapter faults and request errors.
    {2201,
     ansi<"Die Funknetzwerkkarte arbeitet nicht ordnungsgemäß.\nKeine Kommunikation möglich.">},
    {2202, ansi<"Die Funknetzwerkkarte arbeitet nicht ordnungsgemäß.">},
    {2203, ansi<"Ohne Angabe">},
    {2204, ansi<"NSTL">},
    {2205, ansi<"PIF-Konflikt">},
    {2206, ansi<"IFB">},
    {2207, ansi<"Zeitüberschreitung">},
    {2208, ansi<"Belegt">},
    {2209, ansi<"DOS-Aufruf">},
    {2210, ansi<"PCI-Fehler">},
    {2211, ansi<"PORT deaktiviert">},
    {2212, ansi<"Karte für WDS konfiguriert">},
    // Labels.
    {2500, ansi<"Firmware der Station">},
    {2501, ansi<"Utility">},
    {2502, ansi<"Treiber">},
    {2503, ansi<"Hardware">},
    {2504, ansi<" Nicht kompatibel">},
    {2505, ansi<"Primärfirmware">},
    {2506, ansi<"IOBase-Adresse">},
    {2507, ansi<"IRQ">},
    {2508, ansi<"Keine passende Variante">},
    {2509, ansi<" neuer als">},
    {2510, ansi<"Keine Daten verfügbar">},
    {2511, ansi<"NIC">},
    {2512, ansi<"Primärfunktion">},
    {2513, ansi<"Funktion der Station">},
    {2514, ansi<"Nein">},
    {2515, ansi<"USB-Converter-Board">},
    {2516, ansi<"Fest - Niedrig">},
    {2517, ansi<"Fest - Standard">},
    {2518, ansi<"Auto-Fallback">},
    {2519, ansi<"Fest - Mittlere Rate">},
    {2520, ansi<"Fest - Hohe Rate">},
    {2521, ansi<"Auto-Fallback - Standard">},
    {2522, ansi<"Auto-Fallback - Mittel">},
    {2523, ansi<"Diese Station">},
    {2524, ansi<"Teststation">},
    {2525, ansi<"Netzwerkname">},
    {2526, ansi<"Entfernung zwischen APs">},
    {2527, ansi<"Peer-to-Peer">},
    {2528, ansi<"Stationsname">},
    {2529, ansi<"MAC-Adresse">},
    {2530, ansi<"USB-Bootloader">},
    {2531, ansi<"Groß">},
    {2532, ansi<"Mittel">},
    {2533, ansi<"Klein">},
    {2534, ansi<"Hardware mit altem Release gefunden">},
    {2535, ansi<"Minicell (10 - 20 m)">},
    {2536, ansi<"Microcell (5 - 10 m)">},
    {2542, ansi<"Nicht unterstützt">},
    {2543, ansi<"Ein">},
    {2544, ansi<"Aus">},
    {2545, ansi<"Aus">},
    {2546, ansi<"Hervorragend">},
    {2547, ansi<"Gut">},
    {2548, ansi<"Noch akzeptabel">},
    {2549, ansi<"Schlecht">},
    {2550, ansi<"Nicht im gültigen Bereich">},
    {2551, ansi<"(Schwaches Signal)">},
    {2552, ansi<"(Störung)">},
    {2553, ansi<"Nicht verfügbar">},
    {2554, ansi<"Kanal">},
    {2555, ansi<"Name">},
    {2558, ansi<"Version">},
    {2559, ansi<"Variante">},
    {2560, ansi<"Andere">},
    {2561, ansi<"Diagnose">},
    {2562, ansi<"Verbindungstest">},
    {2563, ansi<"Überwachung">},
    {2564, ansi<"Überwachte MAC-Adressen">},
    {2565, ansi<"AP-Namen">},
    {2566, ansi<"Nicht getestet">},
    {2567, ansi<"Nicht OK">},
    {2568, ansi<"OK">},
    {2569, ansi<"Zeitüberschreitung bei Diagnose">},
    {2570, ansi<"Mbps">},
    {2571, ansi<"&Fixieren">},
    {2572, ansi<"&Fixierung aufheben">},
    {2573, ansi<"dB">},
    {2574, ansi<"dBm">},
    {2575, ansi<"Infrastruktur">},
    {2576, ansi<"Peer-to-Peer">},
    {2577, ansi<"Nicht zutreffend">},
    {2578, ansi<"Abbre&chen">},
    {2579, ansi<"&Hilfe">},
    {2580, ansi<"Signal">},
    {2581, ansi<"Be&richt erstellen">},
    {2582, ansi<"&Anfügen">},
    {2583, ansi<"Überschrei&ben">},
    {2584, ansi<"Möchten Sie überschreiben oder anfügen?">},
    {2585, ansi<"Protokolldatei">},
    {2586, ansi<"&Einmal">},
    {2587, ansi<"Rauschen">},
    {2588, ansi<"Protoko&llieren stoppen">},
    {2589, ansi<"Protoko&llieren starten">},
    {2590, ansi<"Unbekannt">},
    {2591, ansi<"AP-Name">},
    {2592, ansi<"SNR">},
    {2596, ansi<"Berichtsdatei auswählen">},
    {2598, ansi<"txt-Dateien">},
    {2599, ansi<"Alle Dateien">},
    {2600, ansi<"Protokolldateien">},
    {2602, ansi<"Protokolldatei auswählen">},
    {2603, ansi<"Funk aktivi&eren">},
    {2604, ansi<"&Funk deaktivieren">},
    {2605, ansi<"Leer">},
    {2606, ansi<"Enable &ZeroConfig">},
    {2607, ansi<"Disable &ZeroConfig">},
    // Driver warnings.
    {4000, ansi<"Unbekannte Meldung vom Treiber">},
    {4001, ansi<"Die Karte unterstützt die Stromsparfunktion nicht.">},
    {4002, ansi<"Die Firmware der Karte unterstützt keine Verschlüsselung.">},
    {4003, ansi<"Die Parameter für die Verschlüsselung der Funknetzwerkkarte in der "
                "Registrierdatenbank sind ungültig.">},
    {4004, ansi<"Warnung: Utility ist mit Treiber/Firmware nicht vollständig kompatibel.">},
    {4005, ansi<"Der Modemstatus kann nicht angezeigt werden.">},
    {4007, ansi<"Herstellen/Beenden der Modemverbindung nicht möglich">},
    {4008, ansi<"Durch die gegenwärtigen Einstellungen der Parameter für die Stromsparfunktion "
                "kann es zu Verzögerungen bei der Meldung eines Verbindungsabbruchs und zu "
                "Frame-Verlusten beim Verbindungstest kommen.">},
    {4009,
     ansi<"Die Funkverbindung ist in Ordnung, jedoch kann der AP-Name nicht ermittelt werden.">},
    {4011,
     ansi<"- - - - - - - - - - - - - - - - - - -  WARNUNG - - - - - - - - - - - - - - - - - \n">},
    // Diagnose summary.
    {4100, ansi<"Keine Fehler bei Diagnose">},
    {4101, ansi<"Fehler bei Diagnose: HW-Integrität">},
    {4102, ansi<"Fehler bei Diagnose: FW-Integrität">},
    // Time stamp.
    {4200, ansi<"%04d/%02d/%02d-%02d:%02d">},
    // Errors.
    {4301, ansi<"Fehler bei Windows-Socket-Initialisierung">},
    {4302, ansi<"Fehler bei Windows-Ressource">},
    {4303, ansi<"Die Datei kann nicht geöffnet werden.\nÜberprüfen Sie Pfad und Dateinamen.">},
    {4304,
     ansi<"Auf Computern mit dem Betriebssystem Windows XP können die Einstellungen zur "
          "Funkkonfiguration nicht mit dem $x$ geändert werden.\nÄndern Sie das Profil für Windows "
          "XP im Fenster 'Netzwerkverbindungen'.\n1.\tVerbinden Sie Ihren Computer mit einem "
          "Funkadapter.\n2.\tÖffnen Sie das Fenster 'Systemsteuerung' und wählen Sie das Symbol "
          "'Netzwerkverbindungen'.\n3.\tKlicken Sie auf 'Drahtlose Netzwerkverbindung', um das "
          "Fenster'Status der drahtlosen Netzwerkverbindung' zu öffnen.\n4.\tKlicken Sie danach "
          "auf die Schaltfläche 'Eigenschaften'.\n5.\tWählen Sie im Fenster 'Eigenschaften der "
          "drahtlosen Netzwerkverbindung' die Registerkarte 'Drahtloses Netzwerk' aus.\nAuf dieser "
          "Registerkarte können Sie die Einstellungen des Funknetzwerks für Windows XP ändern.">},
    {4305,
     ansi<"Es sind mehrere Funknetzwerkkarten vorhanden.\nDie erste aktive Karte wird verwendet.">},
};

// Defining SMRES_SECOND_FIRM adds the rows 1518 and 1520, so kStringCount has to be two higher in
// such a build, or compilation stops here. A repeated id or a row in the wrong place is not
// noticed by this check.
static_assert(std::size(kStrings) == kStringCount);

}  // namespace smres
