// Line drawings in a 24 × 24 box, stroked in the current text colour.
const p = (d: string) => `<path d="${d}"/>`;
const c = (cx: number, cy: number, r: number) => `<circle cx="${cx}" cy="${cy}" r="${r}"/>`;
const r = (x: number, y: number, w: number, h: number, rx = 2) =>
  `<rect x="${x}" y="${y}" width="${w}" height="${h}" rx="${rx}"/>`;

const docBody = p("M6 3h8l4 4v14H6z") + p("M14 3v4h4");
const bubble = p("M4 5h16v11H9l-5 4z");
const cylinder = `<ellipse cx="12" cy="6" rx="7" ry="3"/>` + p("M5 6v12c0 1.7 3.1 3 7 3s7-1.3 7-3V6");
const person = c(12, 8, 4) + p("M4 21c0-4.4 3.6-7 8-7s8 2.6 8 7");
const building = p("M5 21V4h10v17") + p("M15 9h4v12") + p("M3 21h18") + p("M8 8h2M8 12h2M8 16h2");
const bank = p("M3 9l9-5 9 5z") + p("M5 10v8M9 10v8M15 10v8M19 10v8") + p("M3 20h18");
const shippingbox = p("M3 7l9-4 9 4v10l-9 4-9-4z") + p("M3 7l9 4 9-4M12 11v10");
const tray = p("M3 13l3-8h12l3 8v6H3z") + p("M3 13h5l1 2h6l1-2h5");
const gear = c(12, 12, 3) + p("M12 2v3M12 19v3M2 12h3M19 12h3M4.9 4.9l2.1 2.1M17 17l2.1 2.1M4.9 19.1L7 17M17 7l2.1-2.1");
const chartBars = p("M4 20h16") + r(6, 11, 3, 9, 1) + r(11, 6, 3, 14, 1) + r(16, 14, 3, 6, 1);
const trend = p("M4 20V4M4 20h16") + p("M7 15l4-4 3 3 5-6");
const table = r(3, 5, 18, 14) + p("M3 10h18M3 15h18M9 5v14M15 5v14");
const envelope = r(3, 6, 18, 12) + p("M3 7l9 6 9-6");
const plane = p("M3 11l18-8-7 18-3-7z") + p("M11 14l10-11");
const phone = p("M6 3h3l2 5-2 1.5a11 11 0 005.5 5.5L16 13l5 2v3a2 2 0 01-2 2A16 16 0 014 5a2 2 0 012-2z");
const checkCircle = c(12, 12, 9) + p("M8 12l3 3 5-6");
const xCircle = c(12, 12, 9) + p("M9 9l6 6M15 9l-6 6");
const exclCircle = c(12, 12, 9) + p("M12 7v6M12 16.5v.5");
const folder = p("M3 6h6l2 2h10v11H3z");
const briefcase = r(3, 7, 18, 13) + p("M9 7V4h6v3M3 12h18");
const star = p("M12 3l2.8 5.7 6.2.9-4.5 4.4 1 6.2-5.5-2.9-5.5 2.9 1-6.2L3 9.6l6.2-.9z");
const bolt = p("M13 2L5 14h6l-1 8 8-12h-6z");
const flame = p("M12 21c-4 0-6-2.7-6-6 0-4 4-6 4-11 3 2 8 6 8 11 0 3.3-2 6-6 6z") + p("M12 21c-1.7 0-2.5-1.2-2.5-2.6 0-1.8 2.5-3.4 2.5-3.4s2.5 1.6 2.5 3.4c0 1.4-.8 2.6-2.5 2.6z");
const diamond = p("M12 3l9 9-9 9-9-9z");
const globe = c(12, 12, 9) + p("M3 12h18M12 3c3 3.2 3 14.8 0 18M12 3c-3 3.2-3 14.8 0 18");
const moon = p("M20 14.5A8 8 0 119.5 4a6.5 6.5 0 0010.5 10.5z");
const house = p("M3 11l9-7 9 7") + p("M5 10v10h14V10") + p("M10 20v-6h4v6");
const flask = p("M9 3h6M10 3v6l-5 10a1.5 1.5 0 001.3 2h11.4a1.5 1.5 0 001.3-2L14 9V3") + p("M7.5 15h9");
const cpu = r(6, 6, 12, 12) + r(9, 9, 6, 6, 1) + p("M9 2v4M15 2v4M9 18v4M15 18v4M2 9h4M2 15h4M18 9h4M18 15h4");
const hexagon = p("M12 3l8 4.5v9L12 21l-8-4.5v-9z");
const stack3d = p("M12 3l9 4.5-9 4.5-9-4.5z") + p("M3 12l9 4.5 9-4.5M3 16.5L12 21l9-4.5");
const eye = p("M2 12s3.6-7 10-7 10 7 10 7-3.6 7-10 7S2 12 2 12z") + c(12, 12, 3);
const eyeSlash = eye + p("M4 4l16 16");
const book = p("M4 4h6a2 2 0 012 2v14a2 2 0 00-2-2H4z") + p("M20 4h-6a2 2 0 00-2 2v14a2 2 0 012-2h6z");
const lock = r(5, 11, 14, 10) + p("M8 11V7a4 4 0 018 0v4");
const shield = p("M12 3l8 3v6c0 5-3.5 8-8 9-4.5-1-8-4-8-9V6z");
const magnifier = c(10.5, 10.5, 6.5) + p("M15.5 15.5L21 21");
const wrench = p("M14.5 4a5 5 0 00-5.2 6.8L3 17.1 6.9 21l6.3-6.3A5 5 0 0020 9.5l-3 3-3.5-1-1-3.5 3-3z");
const cycle = p("M20 12a8 8 0 01-14 5.3M4 12a8 8 0 0114-5.3") + p("M18 3v4h-4M6 21v-4h4");
const clockwise = p("M20 12a8 8 0 11-2.3-5.7") + p("M20 4v5h-5");
const sparkle = p("M12 3c.7 4.8 1.7 6.5 6 7.5v1c-4.3 1-5.3 2.7-6 7.5h-1c-.7-4.8-1.7-6.5-6-7.5v-1c4.3-1 5.3-2.7 6-7.5z");
const sparkles = sparkle + p("M19 3v4M17 5h4M19 17v4M17 19h4");
const cloud = p("M7 19h11a4 4 0 00.5-8 6 6 0 00-11.5-1.5A4.5 4.5 0 007 19z");
const calendar = r(3, 5, 18, 16) + p("M3 10h18M8 3v4M16 3v4");
const bell = p("M6 17V11a6 6 0 0112 0v6l2 2H4z") + p("M10 21h4");
const mapPin = p("M12 21s-7-6.5-7-12a7 7 0 0114 0c0 5.5-7 12-7 12z") + c(12, 9, 2.5);
const laptop = r(5, 5, 14, 10) + p("M2 19h20l-2-4H4z");
const macwindow = r(3, 4, 18, 16) + p("M3 9h18") + c(6, 6.5, 0.5) + c(8.5, 6.5, 0.5);
const terminal = r(3, 4, 18, 16) + p("M7 9l3 3-3 3M12 15h5");
const cube = p("M12 3l8 4.5v9L12 21l-8-4.5v-9z") + p("M4 7.5l8 4.5 8-4.5M12 12v9");
const paintbrush = p("M19 3l-9 9 2 2 9-9z") + p("M10 12c-3 0-4 2-4 4s-1 3-3 4c4 1 9 0 9-4z");
const creditcard = r(3, 6, 18, 13) + p("M3 10h18M7 15h4");
const dollarCircle = c(12, 12, 9) + p("M15 8.5c-.6-.9-1.7-1.5-3-1.5-1.7 0-3 1-3 2.3 0 3.2 6 1.8 6 5 0 1.3-1.3 2.3-3 2.3-1.3 0-2.4-.6-3-1.5M12 5.5v13");
const cart = p("M3 4h2.5l2.2 11h10.8l2-8H6.6") + c(9, 19.5, 1.5) + c(17, 19.5, 1.5);
const bag = p("M5 8h14l-1 13H6z") + p("M9 8V6a3 3 0 016 0v2");
const waveform = p("M3 12h2M7 8v8M11 4v16M15 7v10M19 10v4M21 12h0");
const arrowBranch = c(6, 5, 2) + c(6, 19, 2) + c(18, 7, 2) + p("M6 7v10M18 9c0 5-6 4-11.2 8.6");
const megaphone = p("M3 10v4h4l9 5V5L7 10z") + p("M19 9a4 4 0 010 6M7 14l1.5 6h3L10 15");
const pin = p("M9 3h6l-1 6 4 4H6l4-4z") + p("M12 13v8");
const video = r(3, 6, 13, 12) + p("M16 10l5-3v10l-5-3");
const heart = p("M12 20S3 14.5 3 8.5A4.5 4.5 0 0112 6a4.5 4.5 0 019 2.5C21 14.5 12 20 12 20z");
const flag = p("M5 21V4M5 4h12l-2 4 2 4H5");
const airplane = p("M21 15.5l-8-4.5V5a1.5 1.5 0 00-3 0v6l-8 4.5v2l8-2.5v4l-2.5 1.5V22l4-1 4 1v-1.5L13 19v-4l8 2.5z");
const map = p("M9 4L3 6v14l6-2 6 2 6-2V4l-6 2z") + p("M9 4v14M15 6v14");
const leaf = p("M5 19c0-9 5-14 15-15 0 10-5 15-14 15z") + p("M5 19l8-8");
const sun = c(12, 12, 4) + p("M12 2v2M12 20v2M2 12h2M20 12h2M4.9 4.9l1.4 1.4M17.7 17.7l1.4 1.4M4.9 19.1l1.4-1.4M17.7 6.3l1.4-1.4");
const waves = p("M2 9c2.5-2 4.5-2 7 0s4.5 2 7 0 4.5-2 6 0M2 15c2.5-2 4.5-2 7 0s4.5 2 7 0 4.5-2 6 0");
const wind = p("M3 8h11a3 3 0 10-3-3M3 12h16a3 3 0 11-3 3M3 16h8");
const paw = c(7, 9, 1.7) + c(12, 6.5, 1.7) + c(17, 9, 1.7) + p("M8 17c0-3 2-5 4-5s4 2 4 5-2 3-4 3-4 0-4-3z");
const hare = p("M9 11C7 8 6 4 8 3s3 4 3 7M13 10c0-3 1-7 3-7s1 5-1 8") + `<ellipse cx="12" cy="16" rx="6" ry="5"/>`;
const film = r(3, 4, 18, 16) + p("M7 4v16M17 4v16M3 8h4M3 12h4M3 16h4M17 8h4M17 12h4M17 16h4");
const popcorn = p("M5 9l2 12h10l2-12z") + p("M5 9a3 3 0 013-4 3 3 0 014-2 3 3 0 014 2 3 3 0 013 4M10 9l.5 12M14 9l-.5 12");
const music = p("M9 18V5l11-2v13") + c(6, 18, 3) + c(17, 16, 3);
const banknote = r(2, 6, 20, 12) + c(12, 12, 2.5) + p("M6 9v0M18 15v0");
const bed = p("M3 19V6M3 14h18v5M21 14v-3a3 3 0 00-3-3h-7v6") + c(7, 10, 1.8);
const atom = c(12, 12, 1.5) + `<ellipse cx="12" cy="12" rx="10" ry="4"/>` + `<ellipse cx="12" cy="12" rx="10" ry="4" transform="rotate(60 12 12)"/>` + `<ellipse cx="12" cy="12" rx="10" ry="4" transform="rotate(120 12 12)"/>`;
const microscope = p("M6 21h12M12 21a6 6 0 006-6M9 14l-2-2 5-8 2 1.5M10 10l3 2M8 17h6");
const brain = p("M12 5a3 3 0 00-5.5 1.5A3 3 0 004 10a3 3 0 00.5 5A3 3 0 007 19a3 3 0 005 1zM12 5a3 3 0 015.5 1.5A3 3 0 0120 10a3 3 0 01-.5 5A3 3 0 0117 19a3 3 0 01-5 1zM12 5v15");
const headProfile = p("M6 21v-4a7 7 0 01-2-5 8 8 0 0115.5-2.5L21 13h-2v3a2 2 0 01-2 2h-2v3") + c(12, 10, 2);
const stairs = p("M3 20h5v-4h4v-4h4V8h5") + c(14, 4, 1.5) + p("M14 6l-2 4");
const rectOnRect = r(3, 8, 13, 12) + p("M8 8V4h13v12h-5");
const photo = r(3, 5, 18, 14) + c(8.5, 10, 1.5) + p("M3 17l5-5 4 4 3-3 6 6");
const mortarboard = p("M2 9l10-5 10 5-10 5z") + p("M6 11v5c2 2 10 2 12 0v-5M22 9v5");
const newspaper = p("M4 4h13v16H6a2 2 0 01-2-2zM17 8h3v10a2 2 0 01-2 2") + p("M7 8h7M7 12h7M7 16h4");
const checkerShield = shield + p("M12 3v18M4.5 12h15");
const people2 = c(9, 8, 3.5) + p("M2 20c0-3.9 3.1-6 7-6s7 2.1 7 6") + c(17, 7, 2.5) + p("M17 13c3 0 5 1.7 5 5");
const people3 = c(12, 7, 3) + p("M6 20c0-3.3 2.7-5.5 6-5.5s6 2.2 6 5.5") + c(5, 9, 2) + c(19, 9, 2) + p("M1.5 18c0-2.2 1.6-4 3.5-4M22.5 18c0-2.2-1.6-4-3.5-4");
const personCircle = c(12, 12, 9) + c(12, 10, 3) + p("M6.5 18.5c1-2.3 3.1-3.5 5.5-3.5s4.5 1.2 5.5 3.5");
const circle = c(12, 12, 9);
const square = r(4, 4, 16, 16, 3);
const toolbox = p("M14.5 4a4 4 0 00-4.2 5.3L4 15.6 6.4 18l6.3-6.3A4 4 0 0018 7.5l-2.3 2.3-2.5-.5-.5-2.5z") + p("M3 21l6-6M14 14l5 5-2 2-5-5");
const stethoscope = p("M6 3v6a4 4 0 008 0V3M10 13v3a5 5 0 0010 0v-2") + c(20, 12, 2);
const hammer = p("M14 4l6 6-3 3-6-6zM11 7L3 18l3 3 11-8");
const merge = c(6, 4, 2) + c(6, 20, 2) + c(18, 20, 2) + p("M6 6v12M6 8c0 6 12 5 12 10");
const pull = c(6, 5, 2) + c(6, 19, 2) + c(18, 19, 2) + p("M6 7v10M18 17V9a3 3 0 00-3-3h-4M13 3.5L10.5 6 13 8.5");
const arrowUpCircle = c(12, 12, 9) + p("M12 16V8M8.5 11.5L12 8l3.5 3.5");
const clockHistory = p("M4 12a8 8 0 108-8 8 8 0 00-6.5 3.3") + p("M4 4v4h4M12 8v4l3 2");
const rays = c(12, 12, 3) + p("M12 2v4M12 18v4M2 12h4M18 12h4M5 5l2.5 2.5M16.5 16.5L19 19M5 19l2.5-2.5M16.5 7.5L19 5");
const fn = p("M14 4h-1.5A2.5 2.5 0 0010 6.5V20a2 2 0 01-2 2H7M7 10h7M14 13l5 6M19 13l-5 6");
const play = p("M7 4l13 8-13 8z");
const network = c(12, 5, 2) + c(5, 19, 2) + c(19, 19, 2) + p("M12 7v5M5 17v-2h14v2M12 12v3");
const appsLinked = r(4, 3, 8, 8) + r(12, 13, 8, 8) + p("M8 11v5h4");
const linkCircle = c(12, 12, 9) + p("M10.5 13.5l3-3M9 12l-1 1a2 2 0 003 3l1-1M15 12l1-1a2 2 0 00-3-3l-1 1");
const dollarSquare = r(3, 3, 18, 18, 3) + p("M15 8.5c-.6-.9-1.7-1.5-3-1.5-1.7 0-3 1-3 2.3 0 3.2 6 1.8 6 5 0 1.3-1.3 2.3-3 2.3-1.3 0-2.4-.6-3-1.5M12 5.5v13");
const docPlain = docBody + p("M9 12h6M9 15h6M9 18h3");
const docEcg = docBody + p("M8 15h2l1-3 2 5 1-2h2");
const docSearch = docBody + c(11, 14, 2.5) + p("M13 16l2 2");
const envelopeBadge = r(3, 7, 15, 11) + p("M3 8l7.5 5L18 8") + c(19, 6, 2.5);
const gears2 = c(9, 9, 2.5) + p("M9 3v2M9 13v2M3 9h2M13 9h2M4.8 4.8l1.4 1.4M11.8 11.8l1.4 1.4M4.8 13.2l1.4-1.4M11.8 6.2l1.4-1.4") + c(17, 17, 2) + p("M17 12.5v1.5M17 20v1.5M12.5 17H14M20 17h1.5");
const listBullet = p("M9 6h11M9 12h11M9 18h11") + c(4.5, 6, 1) + c(4.5, 12, 1) + c(4.5, 18, 1);
const personClock = c(9, 8, 3.5) + p("M2 20c0-3.9 3.1-6 7-6 1.3 0 2.5.2 3.5.7") + c(17.5, 17, 4) + p("M17.5 15v2l1.5 1");
const personAt = r(3, 3, 10, 10, 2) + c(8, 7, 1.8) + p("M5 12c.4-1.6 1.6-2.5 3-2.5s2.6.9 3 2.5") + r(8, 14, 13, 7, 2) + c(14.5, 17.5, 1.3) + p("M15.8 17.5v.6a1 1 0 002 0v-.6a3.3 3.3 0 10-1.3 2.6");
const boxBack = shippingbox + p("M1 17h5M3 15l-2 2 2 2");
const boxForward = shippingbox + p("M18 19h5M21 17l2 2-2 2");
const trayDown = tray + p("M12 2v8M9 7l3 3 3-3");
const arrowsSquare = r(3, 3, 18, 18, 3) + p("M7 9h10M14 6l3 3-3 3M17 15H7M10 12l-3 3 3 3");
const message = p("M4 4h16v12H8l-4 4z") + p("M8 9h8M8 12h5");
const antenna = c(12, 12, 1.5) + p("M8.5 8.5a5 5 0 000 7M15.5 8.5a5 5 0 010 7M5.6 5.6a9 9 0 000 12.8M18.4 5.6a9 9 0 010 12.8M12 13.5V22");
const phoneBubble = phone + p("M14 3h7v5h-4l-3 2z");
const mic = c(12, 12, 9) + r(10, 6, 4, 8, 2) + p("M8 12a4 4 0 008 0M12 16v2");
const snowflake = p("M12 2v20M3.3 7l17.4 10M3.3 17L20.7 7M9 4l3 2 3-2M9 20l3-2 3 2M4 10.5l3.5.5L6 14M20 13.5l-3.5-.5L18 10M4 13.5l3.5-.5L6 10M20 10.5l-3.5.5L18 14");
const barDoc = docBody + p("M9 11h5M9 14h7M9 17h3");
const cubeTransparent = cube + p("M4 16.5l8-4.5 8 4.5M12 3v9");
const playRect = r(3, 5, 18, 14) + p("M10 9l5 3-5 3z");
const crossCase = r(3, 7, 18, 13) + p("M9 7V4h6v3M12 10.5v6M9 13.5h6");
const listRect = r(3, 4, 18, 16) + p("M10 9h7M10 12h7M10 15h7M7 9v0M7 12v0M7 15v0");
const printer = p("M7 9V3h10v6") + r(3, 9, 18, 8) + p("M7 14h10v7H7z");
const gpu = r(2, 7, 20, 10) + c(9, 12, 2.5) + c(16, 12, 2.5) + p("M4 17v3M2 9H1");
const pencilCircle = c(12, 12, 9) + p("M9 16l1-3 4.5-4.5 2 2L12 15z");
const richText = docBody + p("M9 11h6M9 14h3M9 17h6") + p("M14 13.5l1.5 1.5");
const phoneWave = phone + p("M15 5v4M17.5 3v8M20 6v2");
const phoneConnection = phone + p("M15 3a6 6 0 016 6M15 6.5A2.5 2.5 0 0117.5 9");
const bellBadge = bell + c(18.5, 5.5, 2.5);
const xyLine = p("M4 20V4M4 20h16") + p("M4 17c4 0 5-9 8-9s4 6 8 4");
const barsAscending = p("M4 20h16") + r(6, 14, 3, 6, 1) + r(11, 10, 3, 10, 1) + r(16, 5, 3, 15, 1);
const drive = r(3, 12, 18, 8) + p("M5 12l3-7h8l3 7") + c(16.5, 16, 0.5);
const triangleRight = p("M8 5l11 7-11 7z");
const bookClosed = p("M5 4a2 2 0 012-2h12v18H7a2 2 0 00-2 2z") + p("M5 20a2 2 0 012-2h12");
const waveCircle = c(12, 12, 9) + p("M8 12h0M10 9v6M12 7v10M14 9v6M16 11v2");
const tray2 = p("M3 9l3-6h12l3 6v4H3z") + p("M3 9h5l1 2h6l1-2h5") + p("M3 13v7h18v-7") + p("M3 16h5l1 2h6l1-2h5");
const cylinderSplit = cylinder + p("M5 12c0 1.7 3.1 3 7 3s7-1.3 7-3");
const viewfinder = p("M3 8V3h5M16 3h5v5M21 16v5h-5M8 21H3v-5") + p("M8 9h8M8 12h8M8 15h5");
const artframe = r(3, 3, 18, 18, 1) + r(7, 7, 10, 10, 1) + p("M7 15l3-3 2 2 2-2 3 3");
const ladybug = `<ellipse cx="12" cy="14" rx="6" ry="7"/>` + p("M12 7v14M9 5l-2-2M15 5l2-2M6 12H3M18 12h3M6 16H3M18 16h3") + c(12, 6, 2);
const windowOnRect = r(6, 3, 15, 12) + p("M6 7h15") + p("M3 8v13h14");
const ant = c(12, 5, 2) + `<ellipse cx="12" cy="11" rx="2" ry="2.5"/>` + `<ellipse cx="12" cy="18" rx="3" ry="3.5"/>` + p("M10 10l-5-3M14 10l5-3M9.5 12L4 13M14.5 12l5.5 1M10 16l-5 3M14 16l5 3");
const iphone = r(7, 2, 10, 20, 2.5) + p("M11 18h2");
const ipad = r(4, 2, 16, 20, 2.5) + p("M11 18.5h2");
const desktop = r(2, 4, 20, 13) + p("M8 21h8M12 17v4");
const apple = p("M16 3c-1.5.2-3 1.5-3 3.2 1.6.1 3-1.4 3-3.2zM12 7c-1.3 0-2.2-.7-3.5-.7C6 6.3 4 8.5 4 12c0 4.4 3 9 5.3 9 1.2 0 1.6-.7 2.7-.7s1.5.7 2.7.7C17 21 19 17 20 14.5c-1.8-.8-3-2.4-3-4.5 0-1.8 1-3.2 2.4-3.9C18.5 5 17 4.5 15.8 4.5 14 4.5 13.2 5.6 12 7z");
const codeBrackets = p("M8 7l-5 5 5 5M16 7l5 5-5 5M14 4l-4 16");
const serverRack = r(3, 3, 18, 7) + r(3, 14, 18, 7) + p("M7 6.5h0M7 17.5h0M11 6.5h6M11 17.5h6");
const pie = p("M12 3v9h9a9 9 0 11-9-9z") + p("M15 3.5A9 9 0 0120.5 9H15z");
const chevronDown = p("M6 9l6 6 6-6");
const hashNumber = p("M10 3L8 21M16 3l-2 18M4 8h17M3 16h17");
const bubbles2 = p("M3 4h12v8H7l-4 3z") + p("M9 14v2h8l4 3V8h-4");
const binUp = r(3, 9, 18, 12) + p("M3 9l2-5h14l2 5M12 18v-6M9 15l3-3 3 3");
const boltHorizontal = p("M2 13l9-8v5h11l-9 8v-5z");
const building2 = p("M3 21V8h7v13M10 21V3h11v18") + p("M2 21h20M6 12h1M6 16h1M14 7h3M14 11h3M14 15h3");
const mapPinCircle = c(12, 12, 9) + p("M12 17s-4-3.5-4-7a4 4 0 018 0c0 3.5-4 7-4 7z") + c(12, 10, 1.2);
const moonStars = moon + p("M17 3v4M15 5h4");
const chartCircle = c(12, 12, 9) + p("M7 15l3-3 2 2 5-5");
const sparkleMag = magnifier + p("M10.5 7c.3 2 .8 3 3 3.5-2.2.5-2.7 1.5-3 3.5-.3-2-.8-3-3-3.5 2.2-.5 2.7-1.5 3-3.5z");
const shippingFilled = shippingbox;
const playCircle = c(12, 12, 9) + p("M10 8.5l5 3.5-5 3.5z");
const textBubble = bubble + p("M8 9h8M8 12.5h5");
const clockCycle = cycle + p("M12 9v3l2 1.2");
const rectStack = r(3, 9, 18, 12) + p("M5 6h14M7 3h10");
const circleGrid = c(7, 7, 3) + c(17, 7, 3) + c(7, 17, 3) + c(17, 17, 3);

export const DRAWINGS = {
  chevronDown, codeBrackets, terminal, serverRack, docText: docBody + p("M9 12h6M9 15h6M9 18h4"), doc: docBody,
  arrowBranch, apple, iphone, ipad, macwindow, desktop, chartBars, trend, pie, table, cylinder, envelope, plane,
  bubble, hashNumber, phone, video, checkCircle, xCircle, exclCircle,
  exclTriangle: p("M12 3l10 17H2z") + p("M12 10v4M12 17v.5"), bubbles2, megaphone, bell, cube, folder, pin, briefcase,
  shippingbox, binUp, star, heart, flag, bolt, boltHorizontal, flame, diamond, airplane, map, mapPinCircle, building2,
  building, bank, leaf, globe, sun, moon, moonStars, waves, wind, paw, hare, film, popcorn, music, cart, bag, creditcard,
  dollarCircle, banknote, chartCircle, house, bed, flask, atom, microscope, brain, headProfile, cpu, hexagon, sparkleMag,
  stack3d, eye, eyeSlash, stairs, rectOnRect, photo, book, mortarboard, newspaper, lock, checkerShield, person, people2, people3,
  personCircle, circle, square, magnifier, wrench, toolbox, stethoscope, hammer, cycle, clockwise, merge, pull,
  arrowUpCircle, clockHistory, gear, sparkles, sparkle, rays, fn, play, network, appsLinked, linkCircle, dollarSquare,
  docPlain, docEcg, docSearch, envelopeBadge, gears2, listBullet, personClock, personAt, boxBack, boxForward, trayDown,
  arrowsSquare, message, laptop, paintbrush, antenna, phoneBubble, calendar, mic, snowflake, barDoc, cubeTransparent,
  playRect, crossCase, listRect, printer, cloud, gpu, pencilCircle, richText, phoneWave, phoneConnection, bellBadge,
  xyLine, barsAscending, drive, triangleRight, bookClosed, shield, waveform, waveCircle, tray2, tray, cylinderSplit,
  viewfinder, artframe, ladybug, windowOnRect, ant, mapPin, shippingFilled, playCircle, textBubble, clockCycle,
  rectStack, circleGrid,
};

export type DrawingName = keyof typeof DRAWINGS;

// Four rounded squares: what a name outside the table is drawn as.
export const FALLBACK_DRAWING = r(4, 4, 6, 6, 1) + r(14, 4, 6, 6, 1) + r(4, 14, 6, 6, 1) + r(14, 14, 6, 6, 1);
