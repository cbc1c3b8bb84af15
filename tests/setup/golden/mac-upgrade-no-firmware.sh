#!/bin/sh
set -e
/bin/launchctl unload '/Library/LaunchAgents/com.korvane.dovrel.plist' || true
/bin/rm -Rf '/Library/LaunchAgents/com.korvane.dovrel.plist'
/bin/launchctl asuser 501 /usr/bin/sudo -u '#501' -- /bin/launchctl unload '/Users/o'\''neil $(x)/Library/LaunchAgents/com.korvane.dovrel.plist' || true
/bin/launchctl asuser 501 /usr/bin/sudo -u '#501' -- /bin/rm -f '/Users/o'\''neil $(x)/Library/LaunchAgents/com.korvane.dovrel.plist'
/bin/rm -Rf '/Applications/Korvane/Tarvik.app'
/bin/rm -Rf '/Applications/Korvane/Dovrel.app'
/bin/launchctl asuser 501 /usr/bin/sudo -u '#501' -- /bin/cp -p '/Volumes/a;b/Calvet.app/Contents/Resources/Payload/com.korvane.dovrel.plist' '/Users/o'\''neil $(x)/Library/LaunchAgents/com.korvane.dovrel.plist'
/bin/cp -p -R '/Volumes/a;b/Calvet.app/Contents/Resources/Payload/Dovrel.app' '/Applications/Korvane/Dovrel.app'
/bin/cp -p -R '/Volumes/a;b/Calvet.app/Contents/Resources/Payload/Tarvik.app' '/Applications/Korvane/Tarvik.app'
/bin/launchctl asuser 501 /usr/bin/sudo -u '#501' -- /bin/launchctl load '/Users/o'\''neil $(x)/Library/LaunchAgents/com.korvane.dovrel.plist'
/bin/launchctl asuser 501 /usr/bin/sudo -u '#501' -- /usr/bin/open -a '/Applications/Korvane/Tarvik.app'
