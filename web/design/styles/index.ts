// Side-effect import for every page entry: the bundled font, then the stylesheet.
import "@fontsource-variable/inter";
import "./index.css";
