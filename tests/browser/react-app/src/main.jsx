import React from "react";
import { createRoot } from "react-dom/client";
import { Greeting } from "./greeting.jsx";

createRoot(document.getElementById("root")).render(
  <React.StrictMode>
    <Greeting name="tolvik" />
  </React.StrictMode>
);
