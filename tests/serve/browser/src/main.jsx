import { render } from "@tiny/dom";
import { App } from "./App";
import settings from "./settings.json";

const root = document.getElementById("root");
render(<App title={settings.title} items={settings.items} />, root);
// The stylesheet applies only when it was sent as text/css.
const heading = root.querySelector("h1");
root.setAttribute("data-heading-color", getComputedStyle(heading).color);
